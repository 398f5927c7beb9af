#include "file_spec.h"

namespace zipu {
namespace {

char16_t Fold(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - u'a' + u'A');
    if (c == u'\\')
        return u'/';
    return c;
}

} // namespace

bool SpecHasFolder(std::u16string_view spec) {
    return spec.find(u'/') != std::u16string_view::npos || spec.find(u'\\') != std::u16string_view::npos;
}

bool MatchesFileSpec(std::u16string_view spec, std::u16string_view name) {
    if (spec == u"*.*")
        spec = u"*";
    // Greedy matching with one back-track point: the last "*" seen.
    size_t s = 0, n = 0;
    size_t nStar = std::u16string_view::npos, nStarName = 0;
    while (n < name.size()) {
        if (s < spec.size() && spec[s] == u'*') {
            nStar = s++;
            nStarName = n;
        } else if (s < spec.size() && (spec[s] == u'?' || Fold(spec[s]) == Fold(name[n]))) {
            ++s;
            ++n;
        } else if (nStar != std::u16string_view::npos) {
            // The last star takes one more character and matching resumes behind it. For "*ab" and
            // "aab", "b" fails against the second "a"; the star then takes the first "a" and "ab"
            // matches.
            s = nStar + 1;
            n = ++nStarName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run.
    while (s < spec.size() && spec[s] == u'*')
        ++s;
    return s == spec.size();
}

} // namespace zipu
