#include "chunk_compressor.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace zipu {

CChunkCompressor::CChunkCompressor(int nLevel) {
    z_stream* pStream = new (std::nothrow) z_stream{};
    if (!pStream)
        return;
    // Raw deflate (negative window bits): the zip entry carries no zlib wrapper.
    if (deflateInit2(pStream, nLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete pStream;
        return;
    }
    m_pStream = pStream;
}

CChunkCompressor::~CChunkCompressor() {
    if (m_pStream) {
        deflateEnd(m_pStream);
        delete m_pStream;
    }
}

bool CChunkCompressor::Compress(const uint8_t* pDictionary, size_t nDictionary, const uint8_t* pInput,
                                size_t nInput, bool bLast, CByteBuffer& out) {
    if (!m_pStream || nInput > 0xFFFFFFFFu)
        return false;
    if (deflateReset(m_pStream) != Z_OK)
        return false;
    if (nDictionary > kDeflateWindow) {
        pDictionary += nDictionary - kDeflateWindow;
        nDictionary = kDeflateWindow;
    }
    if (nDictionary > 0 &&
        deflateSetDictionary(m_pStream, pDictionary, static_cast<uInt>(nDictionary)) != Z_OK)
        return false;

    // deflateBound covers a finished stream; a sync flush adds at most a few bytes.
    size_t nBound = deflateBound(m_pStream, static_cast<uLong>(nInput)) + 16;
    if (!out.Resize(0) || !out.Reserve(nBound))
        return false;

    m_pStream->next_in = const_cast<Bytef*>(pInput);
    m_pStream->avail_in = static_cast<uInt>(nInput);
    const int nFlush = bLast ? Z_FINISH : Z_SYNC_FLUSH;
    size_t nProduced = 0;
    for (;;) {
        if (nProduced == out.Capacity() && !out.Reserve(out.Capacity() + out.Capacity() / 2 + 64))
            return false;
        size_t nRoom = std::min<size_t>(out.Capacity() - nProduced, 0x40000000u);
        m_pStream->next_out = out.Data() + nProduced;
        m_pStream->avail_out = static_cast<uInt>(nRoom);
        int nResult = deflate(m_pStream, nFlush);
        nProduced += nRoom - m_pStream->avail_out;
        if (!out.Resize(nProduced))
            return false;
        if (nResult == Z_STREAM_END)
            return true;
        if (nResult != Z_OK && nResult != Z_BUF_ERROR)
            return false;
        // Unused room means deflate is done: a sync flush is then complete,
        // while a finish that ends here without Z_STREAM_END went wrong.
        if (m_pStream->avail_out > 0)
            return !bLast && m_pStream->avail_in == 0;
    }
}

} // namespace zipu
