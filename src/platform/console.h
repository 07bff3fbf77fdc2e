#pragma once

#include <string_view>

namespace nuobobo::platform {

// Writes UTF-8 text to the standard output, for the few lines the program
// prints before any window exists. A Windows GUI program has a standard
// output only when its starter redirected it; started from a console it
// writes into the console of the process that started it instead, as UTF-16
// whatever the console's code page. True when the text was written.
bool write_standard_output(std::string_view utf8);

}  // namespace nuobobo::platform
