#pragma once
// Switches the C library's locale (LC_ALL) for a scope, as a clerk's session under LANG=... would, and back.
// Ok() is false when this computer lacks the locale; scripts/test generates de_DE.UTF-8 and en_US.UTF-8.
#include <clocale>
#include <cstdlib>
#include <string>

class Gebietsschema {
public:
    explicit Gebietsschema(const char* name) : alt_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~Gebietsschema() { std::setlocale(LC_ALL, alt_.c_str()); }
    Gebietsschema(const Gebietsschema&) = delete;
    Gebietsschema& operator=(const Gebietsschema&) = delete;
    bool Ok() const { return ok_; }
    // A user's computer may lack a locale; CI has every one the tests name.
    static bool Fehlt(const char* name) {
        Gebietsschema g(name);
        return !g.Ok() && !std::getenv("CI");
    }

private:
    std::string alt_;
    bool ok_ = false;
};
