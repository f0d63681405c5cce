/*
 * Each Deklaration record describes one way to alter a program database, and Umbauen applies a
 * record to a database file before a test opens it. A record either carries a statement to run, or
 * names a table that gets a unique index of its own, or gives a text to swap in that table's
 * stored CREATE TABLE statement. Umbauen uses gtest assertions, so it must run inside a test, and
 * a failed assertion returns from it at once.
 */
#pragma once
// Tables of the program declared otherwise than the program declares them: each is rebuilt from its own
// CREATE TABLE statement with one part replaced (its indexes and triggers made again), or given a trigger or
// stored query of the office's own.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velu_test {

struct Deklaration {
    // Label of the case.
    const char* was;
    const char* datei; // "Velupro32.mdb" or "VELUDAT32.MDB"
    const char* tabelle;
    // Text looked up in the table's stored CREATE TABLE statement; an empty von together with an
    // empty sql selects the unique-index case.
    const char* von;
    // Takes the place of the first occurrence of von.
    const char* nach;
    std::string warum; // empty: the program's own older layout, which still opens
    std::string sql;   // instead of a table rebuilt: a statement adding logic of the office's own
};

inline const std::vector<Deklaration>& Deklarationen() {
    // Built once on the first call, so the returned reference stays valid for the rest of the run.
    static const std::vector<Deklaration> d = {
        {"key declared descending", "Velupro32.mdb", "BeReList", "\"LfNr\" INTEGER PRIMARY KEY AUTOINCREMENT",
         "\"LfNr\" INTEGER PRIMARY KEY DESC",
         "In der Tabelle BeReList ist das Feld LfNr anders angelegt als von diesem Programm: INTEGER PRIMARY "
         "KEY DESC statt INTEGER PRIMARY KEY AUTOINCREMENT."},
        {"unique that replaces", "Velupro32.mdb", "Zahlung", "\"AlDispZahlung\" CURRENCY DEFAULT 0",
         "\"AlDispZahlung\" CURRENCY DEFAULT 0, UNIQUE (LfNrBeReList) ON CONFLICT REPLACE",
         "Die Tabelle Zahlung ist anders angelegt als von diesem Programm: UNIQUE (LfNrBeReList) ON CONFLICT "
         "REPLACE."},
        {"amount declared as text", "Velupro32.mdb", "BeReList", "\"BerNetto\" CURRENCY", "\"BerNetto\" TEXT",
         "In der Tabelle BeReList ist das Feld BerNetto anders angelegt als von diesem Programm: TEXT "
         "DEFAULT 0 "
         "statt CURRENCY DEFAULT 0."},
        {"master table amount declared as text", "VELUDAT32.MDB", "Tafel", "\"AKosten\" CURRENCY",
         "\"AKosten\" TEXT",
         "In der Tabelle Tafel ist das Feld AKosten anders angelegt als von diesem Programm: TEXT DEFAULT 0 "
         "statt CURRENCY DEFAULT 0."},
        {"a unique index of the office's own", "VELUDAT32.MDB", "Zugriff", "", "",
         "Der eindeutige Index Zugriff_Rechte der Tabelle Zugriff stammt nicht von diesem Programm."},
        {"older layout: a shorter password field", "VELUDAT32.MDB", "Zugriff", "\"Passwort\" TEXT(128)",
         "\"Passwort\" TEXT(20)", ""},
        {"a trigger of the office's own", "Velupro32.mdb", "BeReList", "", "",
         "Der Trigger LEEREN stammt nicht von diesem Programm.",
         "CREATE TRIGGER Leeren AFTER INSERT ON BeReList BEGIN DELETE FROM BeReList; END"},
        {"a stored query changed", "Velupro32.mdb", "_QueryDefs", "", "",
         "Die gespeicherte Abfrage GetGrunddaten stammt nicht von diesem Programm.",
         "UPDATE _QueryDefs SET SQL = 'SELECT 1' WHERE Name = 'GetGrunddaten'"},
    };
    return d;
}

inline void Umbauen(const std::filesystem::path& file, const Deklaration& d) {
    auto db = velu::db::Database::Open(file);
    ASSERT_TRUE(db);
    // A statement in sql takes precedence over von and nach.
    if (!d.sql.empty()) {
        db->Execute(d.sql);
        return;
    }
    // For the table Zugriff this runs CREATE UNIQUE INDEX Zugriff_Rechte ON Zugriff (Rechte).
    if (!*d.von) {
        db->Execute(std::string("CREATE UNIQUE INDEX ") + d.tabelle + "_Rechte ON " + d.tabelle +
                    " (Rechte)");
        return;
    }
    // sql IS NOT NULL leaves out the indexes SQLite makes itself for PRIMARY KEY and UNIQUE; those
    // come back with the CREATE TABLE.
    auto rs = db->OpenRecordset("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL",
                                velu::db::Params().Add(std::string(d.tabelle)));
    std::string tabelle;
    std::vector<std::string> dazu;
    for (; !rs.EOF_(); rs.MoveNext())
        (rs.GetText("type") == "table" ? tabelle : dazu.emplace_back()) = rs.GetText("sql");
    const size_t at = tabelle.find(d.von);
    ASSERT_NE(at, std::string::npos) << tabelle;
    // For example, "BerNetto" CURRENCY becomes "BerNetto" TEXT, and the DEFAULT 0 after it stays.
    tabelle.replace(at, std::string(d.von).size(), d.nach);
    // Dropping and re-creating happen in one transaction, so the table is never committed missing.
    db->Execute("BEGIN");
    db->Execute(std::string("DROP TABLE \"") + d.tabelle + "\"");
    db->Execute(tabelle);
    // DROP TABLE also dropped the table's indexes and triggers, so they are made again from their
    // saved statements.
    for (const auto& sql : dazu)
        db->Execute(sql);
    db->Execute("COMMIT");
}

} // namespace velu_test
