// Entries served from memory in pieces of odd sizes, as a real file system
// may hand them out, with one scripted fault at a chosen entry and byte: the
// packing tests and the zip fuzzer drive the engine's reader seam with it.
#pragma once

#include "pack_pipeline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

enum class EFault { None, OpenFails, ReadFails, Shrinks, Throws };

class CScriptedSource : public zipu::IEntrySource {
  public:
    std::vector<std::vector<uint8_t>> m_arrData;
    EFault m_fault = EFault::None;
    size_t m_nFaultEntry = 0;
    uint64_t m_nFaultAt = 0; // a read fault hits the read that takes this byte
    size_t m_nPieceLimit = 3000;
    uint64_t m_nBytesRead = 0;
    size_t m_nReadCalls = 0;

    std::unique_ptr<zipu::IEntryReader> Open(size_t nEntry, uint64_t& nSize) override {
        if (m_fault == EFault::OpenFails && nEntry == m_nFaultEntry)
            return nullptr;
        nSize = m_arrData.at(nEntry).size();
        return std::make_unique<CReader>(*this, nEntry);
    }

  private:
    class CReader : public zipu::IEntryReader {
      public:
        CReader(CScriptedSource& source, size_t nEntry) : m_source(source), m_nEntry(nEntry) {}
        bool Read(uint8_t* pBuffer, size_t nWanted, size_t& nRead) override {
            ++m_source.m_nReadCalls;
            const std::vector<uint8_t>& data = m_source.m_arrData[m_nEntry];
            const size_t nGive = std::min({nWanted, data.size() - m_nPos, m_source.m_nPieceLimit});
            if (m_nEntry == m_source.m_nFaultEntry && m_nPos + nGive > m_source.m_nFaultAt) {
                switch (m_source.m_fault) {
                case EFault::ReadFails:
                    return false;
                case EFault::Shrinks:
                    nRead = 0;
                    return true;
                case EFault::Throws:
                    throw std::bad_alloc();
                default:
                    break;
                }
            }
            std::copy(data.begin() + m_nPos, data.begin() + m_nPos + nGive, pBuffer);
            m_nPos += nGive;
            m_source.m_nBytesRead += nGive;
            nRead = nGive;
            return true;
        }

      private:
        CScriptedSource& m_source;
        size_t m_nEntry;
        size_t m_nPos = 0;
    };
};
