/*
 * Creates new project or master SQLite databases from the program's schema, and checks files it
 * opens against that schema. Creating writes the tables, a _Meta row naming the kind and schema
 * version, and the stored queries, all in one transaction; master databases also get their seed
 * rows. OpenChecked opens a file, then CheckMeta compares the stored kind, then Abweichung
 * compares the file's tables, unique indexes, triggers and stored queries with the program's own.
 * The first difference found becomes the error text.
 */
#include "core/DatabaseSetup.h"

#include "core/ProjektSchema.h"
#include "core/QueryDefs.h"
#include "core/StammSchema.h"
#include "core/TableDeclaration.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <sqlite3.h>

#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

namespace velu {

namespace {

// If any step throws, the half-built database is closed and its file deleted, so a failed creation
// leaves no file behind.
std::unique_ptr<db::Database> Create(const std::filesystem::path& file, DbKind kind, std::string* error) {
    auto db = db::Database::Create(file, error);
    if (!db) return nullptr;
    try {
        const schema::SchemaDef& def = kind == DbKind::Projekt ? ProjektSchema::Get() : StammSchema::Get();
        const auto& queries = kind == DbKind::Projekt ? QueryDefs::Projekt() : QueryDefs::Stamm();
        db::Transaction tx(*db);
        db->Execute("CREATE TABLE \"_Meta\" (\"Key\" TEXT PRIMARY KEY, \"Value\" TEXT)");
        // Query names are case-insensitive, so two names that differ only in case make the insert
        // fail, and the whole creation is rolled back.
        db->Execute(
            "CREATE TABLE \"_QueryDefs\" (\"Name\" TEXT PRIMARY KEY COLLATE NOCASE, \"SQL\" TEXT NOT NULL)");
        for (const auto& sql : def.DDL())
            db->Execute(sql);
        // The kind is written as the KindName text that CheckMeta later compares exactly.
        db->Execute("INSERT INTO _Meta (Key, Value) VALUES ('Kind', :kind), ('SchemaVersion', :version)",
                    db::Params()
                        .Set("kind", std::string(DatabaseSetup::KindName(kind)))
                        .Set("version", std::to_string(DatabaseSetup::SchemaVersion)));
        for (const auto& q : queries)
            db->Execute("INSERT INTO _QueryDefs (Name, SQL) VALUES (:name, :sql)",
                        db::Params().Set("name", q.name).Set("sql", q.sql));
        if (kind == DbKind::Stamm) {
            db->Execute("INSERT INTO Zugriff (Benutzername, Passwort, OhnePasswort, Rechte) "
                        "VALUES ('SUPERVISOR', '', -1, 8191)");
            db->Execute("INSERT INTO Optionen (Nr, MitPasswort) VALUES (1, 0)");
        }
        tx.Commit();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        // The database is closed before its file is removed; the error-code form of remove ignores
        // a failed delete.
        db.reset();
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return nullptr;
    }
    return db;
}

// The declarations of a schema's tables, by name in capitals, each with its name as written.
using Deklarationen = std::map<std::string, std::pair<std::string, TableDeclaration>>;

// Keys are NameKey values, matching how Abweichung keys the objects it reads. A table whose own
// generated CREATE TABLE text cannot be parsed throws, because that is a fault in the program's
// schema, not in the file.
Deklarationen Parsed(const schema::SchemaDef& def) {
    Deklarationen d;
    for (const auto& t : def.Tables()) {
        auto decl = TableDeclaration::Parse(schema::SchemaDef::CreateTableSQL(t));
        if (!decl) throw std::logic_error("unparsable schema of table " + t.name);
        d[NameKey(t.name)] = {t.name, std::move(*decl)};
    }
    return d;
}

// The program's own triggers of a schema, as SQLite keeps their text.
std::set<std::string> Trigger(const schema::SchemaDef& def) {
    // Only statements starting exactly with "CREATE TRIGGER " count. They are later compared as
    // whole texts, so any change in spelling or spacing makes a trigger count as foreign.
    std::set<std::string> t;
    for (const auto& sql : def.DDL())
        if (sql.rfind("CREATE TRIGGER ", 0) == 0) t.insert(sql);
    return t;
}

// A trigger or stored query the program did not write would run on ordinary saves or as the program's
// own query. Missing ones fail aloud where they are used.
std::string FremdeLogik(db::Database& db, const std::set<std::string>& trigger,
                        const std::vector<StoredQuery>& abfragen,
                        const std::vector<std::pair<std::string, std::string>>& ist) {
    // Every trigger in the file must match one of the program's trigger texts exactly, and every
    // stored query must exist in the program's list with identical SQL. A file without _QueryDefs
    // passes this check.
    for (const auto& [name, sql] : ist)
        if (!trigger.count(sql)) return "Der Trigger " + NameKey(name) + " stammt nicht von diesem Programm.";
    if (!db.HasTable("_QueryDefs")) return {};
    auto rs = db.OpenRecordset("SELECT Name, SQL FROM _QueryDefs");
    for (; !rs.EOF_(); rs.MoveNext()) {
        const std::string name = rs.GetText("Name");
        const StoredQuery* q = QueryDefs::Find(abfragen, name);
        if (!q || q->sql != rs.GetText("SQL"))
            return "Die gespeicherte Abfrage " + name + " stammt nicht von diesem Programm.";
    }
    return {};
}

} // namespace

// Returns an empty string when the file matches, otherwise one message for the first difference
// found. The expected declarations are parsed once, on the first call.
std::string DatabaseSetup::Abweichung(db::Database& db, DbKind kind) {
    static const Deklarationen projekt = Parsed(ProjektSchema::Get());
    static const Deklarationen stamm = Parsed(StammSchema::Get());
    const Deklarationen& soll = kind == DbKind::Projekt ? projekt : stamm;
    struct Eintrag {
        std::string type, name, table, sql;
    };
    std::map<std::string, Eintrag> objekte; // tables and views by name in capitals
    std::vector<Eintrag> eindeutig;         // unique indexes on the program's tables
    std::vector<std::pair<std::string, std::string>> trigger; // name, SQL
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db.Handle(), "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &st,
                                nullptr);
    // sqlite_master holds NULL SQL for automatically created indexes; this lambda reads NULL as an
    // empty string.
    auto text = [&](int i) {
        const auto* t = sqlite3_column_text(st, i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The code is reset after each row so the loop goes on. When the loop ends, rc is
        // SQLITE_DONE only if preparing and stepping both succeeded.
        rc = SQLITE_OK;
        Eintrag e{text(0), text(1), text(2), text(3)};
        // Unique indexes are collected only on tables the schema declares; non-unique indexes and
        // other types are ignored.
        if (e.type == "index" && soll.count(NameKey(e.table)) && TableDeclaration::IsUniqueIndex(e.sql))
            eindeutig.push_back(std::move(e));
        else if (e.type == "table" || e.type == "view")
            objekte[NameKey(e.name)] = std::move(e);
        else if (e.type == "trigger")
            trigger.emplace_back(e.name, e.sql);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return "Der Aufbau der Datenbank kann nicht gelesen werden: " + db::DbError::CodeText(rc);
    static const std::set<std::string> projektTrigger = Trigger(ProjektSchema::Get());
    static const std::set<std::string> stammTrigger = Trigger(StammSchema::Get());
    try {
        if (std::string d = kind == DbKind::Projekt
                                ? FremdeLogik(db, projektTrigger, QueryDefs::Projekt(), trigger)
                                : FremdeLogik(db, stammTrigger, QueryDefs::Stamm(), trigger);
            !d.empty())
            return d;
    } catch (const db::DbError& e) {
        return "Der Aufbau der Datenbank kann nicht gelesen werden: " + std::string(e.what());
    }
    for (const auto& [key, t] : soll) {
        const auto it = objekte.find(key);
        // A declared table that is missing, or that exists only as a view, is skipped here; only
        // tables that are present are compared.
        if (it == objekte.end() || it->second.type != "table") continue;
        const auto ist = TableDeclaration::Parse(it->second.sql);
        if (!ist) return "Die Tabelle " + t.first + " ist anders angelegt als von diesem Programm.";
        if (std::string d = TableDeclaration::Difference(t.first, *ist, t.second); !d.empty()) return d;
    }
    // Only the first foreign unique index is named. Its table is sure to be in soll, because that
    // was checked when the index was collected.
    if (!eindeutig.empty())
        return "Der eindeutige Index " + eindeutig[0].name + " der Tabelle " +
               soll.at(NameKey(eindeutig[0].table)).first + " stammt nicht von diesem Programm.";
    return {};
}

// Any kind other than Projekt maps to "Stamm".
const char* DatabaseSetup::KindName(DbKind kind) {
    return kind == DbKind::Projekt ? "Projekt" : "Stamm";
}

std::unique_ptr<db::Database> DatabaseSetup::CreateProjektDB(const std::filesystem::path& file,
                                                             std::string* error) {
    return Create(file, DbKind::Projekt, error);
}

std::unique_ptr<db::Database> DatabaseSetup::CreateStammDB(const std::filesystem::path& file,
                                                           std::string* error) {
    return Create(file, DbKind::Stamm, error);
}

// Any database error while reading counts as "not this kind", not as a failure.
bool DatabaseSetup::CheckMeta(db::Database& db, DbKind kind) {
    try {
        if (!db.HasTable("_Meta")) return false;
        auto rs = db.OpenRecordset("SELECT Value FROM _Meta WHERE Key = 'Kind'");
        return !rs.Empty() && rs.GetText("Value") == KindName(kind);
    } catch (const db::DbError&) {
        return false;
    }
}

std::unique_ptr<db::Database> DatabaseSetup::OpenChecked(const std::filesystem::path& file, DbKind kind,
                                                         db::OpenMode mode, std::string* error) {
    auto db = db::Database::Open(file, mode, error);
    if (!db) return nullptr;
    const std::string keine =
        "Die Datei " + file.string() +
        (kind == DbKind::Stamm ? " ist keine Stammdatenbank." : " ist keine Projektdatenbank.");
    // The kind is checked before the schema, and both failures begin their message with the same
    // "is not a … database" sentence; returning nullptr closes the opened database.
    if (!CheckMeta(*db, kind)) {
        if (error) *error = keine;
        return nullptr;
    }
    // A table declared otherwise (another key, a conflict clause, another type) would have ordinary saves
    // change other rows or read amounts wrongly.
    if (std::string anders = Abweichung(*db, kind); !anders.empty()) {
        if (error) *error = keine + " " + anders;
        return nullptr;
    }
    return db;
}

} // namespace velu
