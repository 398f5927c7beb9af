// Compresses one piece of an entry as part of a single raw deflate stream:
// primed with the 32 KiB of input that precede it, ending on a byte boundary
// unless it is the last piece, so the pieces can simply be concatenated.
#pragma once

#include "byte_buffer.h"

#include <cstddef>
#include <cstdint>

struct z_stream_s;

namespace zipu {

constexpr size_t kDeflateWindow = 32768;

class CChunkCompressor {
  public:
    explicit CChunkCompressor(int nLevel);
    ~CChunkCompressor();
    CChunkCompressor(const CChunkCompressor&) = delete;
    CChunkCompressor& operator=(const CChunkCompressor&) = delete;

    bool IsReady() const { return m_pStream != nullptr; }

    // Replaces out's content with the compressed bytes.
    bool Compress(const uint8_t* pDictionary, size_t nDictionary, const uint8_t* pInput, size_t nInput,
                  bool bLast, CByteBuffer& out);

  private:
    z_stream_s* m_pStream = nullptr;
};

} // namespace zipu
