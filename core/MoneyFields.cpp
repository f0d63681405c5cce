/*
 * Reads a currency amount from a column value: an integer is raw ten-thousandths, a real is scaled
 * down, text is parsed, and anything else counts as empty.
 */
#include "core/Money.h"

#include <stdexcept>

namespace velu {

std::optional<Currency> CYWert(const db::Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return Currency::FromRaw(*i);
    if (auto* d = std::get_if<double>(&v)) return Currency::FromDouble(*d / Currency::Scale);
    if (auto* t = std::get_if<std::string>(&v)) {
        try {
            return Currency::FromString(*t);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Currency GetCY(const db::Recordset& rs, std::string_view field, Currency def) {
    return CYWert(rs.Get(field)).value_or(def);
}

} // namespace velu
