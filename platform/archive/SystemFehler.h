#pragma once
// German texts for the errors of the C library and of libzip. The C library words its texts in the locale
// of the clerk's session and libzip always in English; the program's messages stay German on every computer.
#include <string>

struct zip_error;

namespace velu::archive {

// The text of an errno value, without a final period ("Das Dateisystem ist schreibgeschützt").
std::string SystemFehlerText(int err);
// The text of a libzip error, with the system error behind it where there is one ("Lesefehler: …").
std::string ZipFehlerText(const zip_error* e);
std::string ZipFehlerText(int zipCode);

} // namespace velu::archive
