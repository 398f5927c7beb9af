// File specifications with wildcards: "*" any run of characters, "?" exactly
// one. Letter case is ignored for A-Z; callers fold other letters beforehand.
#pragma once

#include <string_view>

namespace zipu {

// "*.*" matches every name, dotted or not, as on the Windows command line.
bool MatchesFileSpec(std::u16string_view spec, std::u16string_view name);

// A pattern with a folder separator is matched against the relative
// path ('/' or '\\' alike); one without is matched against the file name.
bool SpecHasFolder(std::u16string_view spec);

} // namespace zipu
