/*
 * Packs calendar fields into two 16-bit words: year since 1980, month and day in one, hour, minute
 * and halved seconds in the other.
 */
#include "dos_time.h"

namespace zipu {

CDosDateTime ToDosDateTime(const CCalendarTime& time) {
    CDosDateTime dos;
    if (time.m_nYear < 1980)
        return dos;
    if (time.m_nYear > 2107) {
        dos.m_nDate = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        dos.m_nTime = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return dos;
    }
    auto clamp = [](int n, int nLow, int nHigh) { return n < nLow ? nLow : (n > nHigh ? nHigh : n); };
    // An unclamped field could spill into its neighbour's bits.
    int nMonth = clamp(time.m_nMonth, 1, 12);
    int nDay = clamp(time.m_nDay, 1, 31);
    int nHour = clamp(time.m_nHour, 0, 23);
    int nMinute = clamp(time.m_nMinute, 0, 59);
    int nSecond = clamp(time.m_nSecond, 0, 59);
    // For 2024-03-15: 44 << 9 is 22528, 3 << 5 is 96, plus 15 gives 22639 (0x586F).
    dos.m_nDate = static_cast<uint16_t>(((time.m_nYear - 1980) << 9) | (nMonth << 5) | nDay);
    dos.m_nTime = static_cast<uint16_t>((nHour << 11) | (nMinute << 5) | (nSecond / 2));
    return dos;
}

} // namespace zipu
