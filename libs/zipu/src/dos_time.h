// MS-DOS date and time words of zip entries (local time, two-second steps).
#pragma once

#include <cstdint>

namespace zipu {

struct CCalendarTime {
    int m_nYear = 1980;
    int m_nMonth = 1; // 1..12
    int m_nDay = 1;   // 1..31
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
};

struct CDosDateTime {
    uint16_t m_nDate = 0x21; // 1980-01-01
    uint16_t m_nTime = 0;
};

// Times before 1980 become 1980-01-01 00:00:00 and times after 2107 become
// 2107-12-31 23:59:58, the ends of the range the words can hold. Odd seconds
// round down.
CDosDateTime ToDosDateTime(const CCalendarTime& time);

} // namespace zipu
