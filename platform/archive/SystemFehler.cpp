/*
 * Maps errno values and libzip error codes to fixed German texts, using two constant tables of
 * code–text pairs that one template searches in a linear scan. SystemFehlerText and the int
 * overload of ZipFehlerText fall back to a generic text with the number when a code has no entry,
 * so each call returns a non-empty string. The zip_error overload combines the two: the libzip
 * text comes first, then the errno text after a colon when libzip classes the error as a system
 * error.
 */
#include "platform/archive/SystemFehler.h"

#include <cerrno>
#include <utility>
#include <zip.h>

namespace velu::archive {

namespace {
// Several codes share a text: ENXIO and ENODEV, ENFILE and EMFILE, ENOSYS and EOPNOTSUPP, and the
// three connection errors. The search returns the first pair whose code matches, so a code listed
// twice would only ever give its first text.
constexpr std::pair<int, const char*> SystemTexte[] = {
    {0, "Kein Fehler"},
    {EPERM, "Die Operation ist nicht erlaubt"},
    {ENOENT, "Die Datei oder der Ordner ist nicht vorhanden"},
    {EINTR, "Der Vorgang wurde unterbrochen"},
    {EIO, "Ein-/Ausgabefehler des Datenträgers"},
    {ENXIO, "Das Gerät ist nicht vorhanden"},
    {ENODEV, "Das Gerät ist nicht vorhanden"},
    {EBADF, "Ungültiger Dateizugriff"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
    {ENOMEM, "Nicht genügend Arbeitsspeicher"},
    {EACCES, "Keine Berechtigung"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt"},
    {EEXIST, "Die Datei ist schon vorhanden"},
    {EXDEV, "Die Datei liegt auf einem anderen Datenträger"},
    {ENOTDIR, "Das ist kein Ordner"},
    {EISDIR, "Das ist ein Ordner"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele offene Dateien"},
    {EMFILE, "Zu viele offene Dateien"},
    {ETXTBSY, "Die Datei ist in Benutzung"},
    {EFBIG, "Die Datei ist zu groß"},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei"},
    {ESPIPE, "Die Datei erlaubt keinen wahlfreien Zugriff"},
    {EROFS, "Das Dateisystem ist schreibgeschützt"},
    {EMLINK, "Zu viele Verweise auf die Datei"},
    {ENAMETOOLONG, "Der Name ist zu lang"},
    {ENOLCK, "Es sind keine Sperren verfügbar"},
    {ENOSYS, "Die Operation wird nicht unterstützt"},
    {EOPNOTSUPP, "Die Operation wird nicht unterstützt"},
    {ENOTEMPTY, "Der Ordner ist nicht leer"},
    {ELOOP, "Zu viele Ebenen von Verweisen"},
    {EILSEQ, "Ungültige Zeichenfolge im Namen"},
    {EOVERFLOW, "Der Wert ist für den Datentyp zu groß"},
    {ETIMEDOUT, "Zeitüberschreitung"},
    {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"},
    {EDQUOT, "Das Speicherkontingent ist überschritten"},
    {ECONNREFUSED, "Die Verbindung ist nicht möglich"},
    {EHOSTUNREACH, "Die Verbindung ist nicht möglich"},
    {ENETUNREACH, "Die Verbindung ist nicht möglich"},
};

// Pairs are matched by the ZIP_ER_* value, not by position, so their order here does not matter. A
// code missing from this table gets the numbered text in ZipFehlerText.
constexpr std::pair<int, const char*> ZipTexte[] = {
    {ZIP_ER_OK, "Kein Fehler"},
    {ZIP_ER_MULTIDISK, "Archive über mehrere Datenträger werden nicht unterstützt"},
    {ZIP_ER_RENAME, "Die temporäre Datei kann nicht umbenannt werden"},
    {ZIP_ER_CLOSE, "Das Archiv kann nicht geschlossen werden"},
    {ZIP_ER_SEEK, "Positionierfehler"},
    {ZIP_ER_READ, "Lesefehler"},
    {ZIP_ER_WRITE, "Schreibfehler"},
    {ZIP_ER_CRC, "Prüfsummenfehler"},
    {ZIP_ER_ZIPCLOSED, "Das Archiv ist geschlossen"},
    {ZIP_ER_NOENT, "Die Datei ist nicht vorhanden"},
    {ZIP_ER_EXISTS, "Die Datei ist schon vorhanden"},
    {ZIP_ER_OPEN, "Die Datei kann nicht geöffnet werden"},
    {ZIP_ER_TMPOPEN, "Die temporäre Datei kann nicht angelegt werden"},
    {ZIP_ER_ZLIB, "Fehler der Kompression"},
    {ZIP_ER_MEMORY, "Nicht genügend Arbeitsspeicher"},
    {ZIP_ER_CHANGED, "Der Eintrag wurde geändert"},
    {ZIP_ER_COMPNOTSUPP, "Das Kompressionsverfahren wird nicht unterstützt"},
    {ZIP_ER_EOF, "Unerwartetes Dateiende"},
    {ZIP_ER_INVAL, "Ungültiges Argument"},
    {ZIP_ER_NOZIP, "Die Datei ist kein Zip-Archiv"},
    {ZIP_ER_INTERNAL, "Interner Fehler"},
    {ZIP_ER_INCONS, "Das Zip-Archiv ist fehlerhaft"},
    {ZIP_ER_REMOVE, "Die Datei kann nicht entfernt werden"},
    {ZIP_ER_DELETED, "Der Eintrag wurde gelöscht"},
    {ZIP_ER_ENCRNOTSUPP, "Das Verschlüsselungsverfahren wird nicht unterstützt"},
    {ZIP_ER_RDONLY, "Das Archiv ist nur lesbar"},
    {ZIP_ER_NOPASSWD, "Kein Kennwort angegeben"},
    {ZIP_ER_WRONGPASSWD, "Falsches Kennwort"},
    {ZIP_ER_OPNOTSUPP, "Die Operation wird nicht unterstützt"},
    {ZIP_ER_INUSE, "Die Ressource ist noch in Benutzung"},
    {ZIP_ER_TELL, "Die Position kann nicht bestimmt werden"},
    {ZIP_ER_COMPRESSED_DATA, "Die komprimierten Daten sind ungültig"},
    {ZIP_ER_CANCELLED, "Der Vorgang wurde abgebrochen"},
};

// N comes from the array reference, so the table size is never passed by hand. Returns nullptr
// when no pair matches, and each caller turns that into a numbered text.
template <size_t N> const char* Suche(const std::pair<int, const char*> (&texte)[N], int code) {
    for (const auto& [c, text] : texte)
        if (c == code) return text;
    return nullptr;
}
} // namespace

std::string SystemFehlerText(int err) {
    const char* text = Suche(SystemTexte, err);
    // Example: an errno of 9999, which has no entry, gives "Systemfehler 9999". Table hits are
    // copied into the returned string from static literals.
    return text ? text : "Systemfehler " + std::to_string(err);
}

std::string ZipFehlerText(int zipCode) {
    const char* text = Suche(ZipTexte, zipCode);
    return text ? text : "Archivfehler " + std::to_string(zipCode);
}

std::string ZipFehlerText(const zip_error* e) {
    auto* fehler = const_cast<zip_error_t*>(e); // libzip's getters take no const
    std::string text = ZipFehlerText(zip_error_code_zip(fehler));
    // Only a system-type error with a non-zero errno gets the suffix; other error types, and
    // system errors with code 0, keep the libzip text alone. Example: ZIP_ER_READ with errno EIO
    // gives "Lesefehler: Ein-/Ausgabefehler des Datenträgers".
    if (zip_error_system_type(fehler) == ZIP_ET_SYS && zip_error_code_system(fehler) != 0)
        text += ": " + SystemFehlerText(zip_error_code_system(fehler));
    return text;
}

} // namespace velu::archive
