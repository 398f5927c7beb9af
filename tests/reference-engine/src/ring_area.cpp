#include "ring_area.h"

namespace tessaline_reference {

namespace {

// Full 128-bit product of two unsigned 64-bit values.
void MultiplyWide(uint64_t a, uint64_t b, uint64_t* pLow, uint64_t* pHigh) {
    const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Three terms below 2^32 cannot overflow here; the upper half of mid is the carry into the
    // high word.
    const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    *pLow = (p00 & 0xffffffffu) | (mid << 32);
    *pHigh = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

uint64_t Magnitude(int64_t n) {
    // Negating after the cast also covers the lowest int64_t, whose magnitude 2^63 has no signed
    // form.
    return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

} // namespace

void CTwiceArea::AddProduct(int64_t a, int64_t b, bool bNegate) {
    uint64_t nLow, nHigh;
    MultiplyWide(Magnitude(a), Magnitude(b), &nLow, &nHigh);
    if (((a < 0) != (b < 0)) != bNegate) {
        // Two's complement of the 128-bit product.
        nLow = ~nLow + 1;
        nHigh = ~nHigh + (nLow == 0 ? 1 : 0);
    }
    const uint64_t nSum = m_nLow + nLow;
    // An unsigned sum smaller than one of its addends has wrapped, which is the carry out of the
    // low word.
    m_nHigh = static_cast<int64_t>(static_cast<uint64_t>(m_nHigh) + nHigh + (nSum < m_nLow ? 1 : 0));
    m_nLow = nSum;
}

void CTwiceArea::AddCross(int64_t a, int64_t b, int64_t c, int64_t d) {
    if (a != 0 && b != 0) {
        AddProduct(a, b, false);
    }
    if (c != 0 && d != 0) {
        AddProduct(c, d, true);
    }
}

int CTwiceArea::Sign() const {
    if (m_nHigh < 0) {
        return -1;
    }
    return (m_nHigh == 0 && m_nLow == 0) ? 0 : 1;
}

bool CTwiceArea::AbsLess(uint64_t nValue) const {
    uint64_t nLow = m_nLow, nHigh = static_cast<uint64_t>(m_nHigh);
    if (m_nHigh < 0) {
        nLow = ~nLow + 1;
        nHigh = ~nHigh + (nLow == 0 ? 1 : 0);
    }
    return nHigh == 0 && nLow < nValue;
}

double CTwiceArea::ToDouble() const {
    uint64_t nLow = m_nLow, nHigh = static_cast<uint64_t>(m_nHigh);
    if (m_nHigh < 0) {
        nLow = ~nLow + 1;
        nHigh = ~nHigh + (nLow == 0 ? 1 : 0);
    }
    const double dMagnitude = static_cast<double>(nHigh) * 18446744073709551616.0 + static_cast<double>(nLow);
    return m_nHigh < 0 ? -dMagnitude : dMagnitude;
}

} // namespace tessaline_reference
