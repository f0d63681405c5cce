// A host built only against the installed Wortex32.h, window layer and pkg-config file: loads the library
// named on the command line, checks a text in an EDIT window and prints it. Given the installed dictionary
// as well, it checks office sentences whole and types them key by key into an attached EDIT window instead,
// and prints per sentence the words the check reported, those marked while typing and whether the text
// stayed as written.
#include "StartWortex.h"
#include "platform/win32/EditControl.h"
#include "platform/win32/UiServices.h"
#include "platform/win32/Window.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace win32;

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : ",") + w;
    return out.empty() ? "-" : out;
}

// Every report ignored, every correction offered refused.
int typeSentences(WX_HWND api, const char* dictionary, ScriptedUi& ui) {
    if (!SendMessage(api, WX_MSG_DICTIONARY_AT, 1, 0) &&
        !SendMessage(api, WX_MSG_OPEN_DICTIONARY, 1, reinterpret_cast<LPARAM>(dictionary)))
        return 1;
    std::vector<std::string> reports;
    ui.dialogScripts[1101] = [&](DialogModel& d) {
        reports.push_back(d.text(1114));
        d.click(1112);
    };
    ui.dialogScripts[1000] = [](DialogModel& d) { d.click(102); };
    std::string line;
    for (const char* text :
         {"Die Rechnungs-Nr. ist da. Die Kunden-Nr. und die Projekt-Nr. kamen per E-Mail.",
          "Die Honorarordnung, die Abschlagsrechnung  und (Leistungsphasen) 1 bis 3, Geb\xe4udeplanung\r\n"
          "Geb\xe4udeplanung f\xfcr umgebungsbedingte\r\nAbschl\xe4ge der HONORARORDNUNG,",
          "Die Rechnnung-Garten ist da. Das Angebott-Schreiben zur Rechnnung-\r\nGarten",
          "Das Hauss...Gartn ist da.",
          "Das ist z.B. gut, d.h. u.a. so, i.d.R. gut, u. a. und z. B. ohne x. Anhang."}) {
        reports.clear();
        HWND edit = CreateWindowEx(0, kEditClass, text, ES_MULTILINE, 0, 0, 0, 0, 0, 0, 0, nullptr);
        WX_AttachRecord attach{edit, 0, WX_EDIT_ADAPTER};
        SendMessage(api, WX_MSG_ATTACH, WX_ATTACH, reinterpret_cast<LPARAM>(&attach));
        WX_CheckRange range{edit, 0, 0, 0, 0x7FFFFFFF};
        SendMessage(api, WX_MSG_CHECK_TEXT, 1, reinterpret_cast<LPARAM>(&range));
        bool same = WindowText(edit) == text;
        DestroyWindow(edit);
        // Typed with Return as a key after the last word; a mark shown as unclear (" ?") is no report.
        edit = CreateWindowEx(0, kEditClass, "", ES_MULTILINE, 0, 0, 0, 0, 0, 0, 0, nullptr);
        HWND status = CreateWindowEx(0, kEditClass, "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        attach = {edit, status, WX_EDIT_ADAPTER};
        SendMessage(api, WX_MSG_ATTACH, WX_ATTACH, reinterpret_cast<LPARAM>(&attach));
        std::vector<std::string> marked;
        const std::string keys = std::string(text) + "\r";
        for (char ch : keys) {
            if (ch == '\n') continue;
            if (ch == '\r') SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
            SendMessage(edit, WM_CHAR, static_cast<unsigned char>(ch), 0);
            std::string shown = WindowText(status);
            if (shown.empty() || shown.ends_with(" ?")) continue;
            shown = shown.substr(0, shown.find(" -> "));
            if (marked.empty() || marked.back() != shown) marked.push_back(shown);
        }
        same = same && WindowText(edit) == std::string(text) + "\r\n";
        DestroyWindow(edit);
        DestroyWindow(status);
        line += (line.empty() ? "" : "|") + joined(reports) + "/" + joined(marked) +
                (same ? "/unchanged" : "/changed");
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ScriptedUi ui; // the dialogs answered as a user would
    SetUiServices(&ui);
    void* library = nullptr;
    WX_HWND api = StartWortex(argv[1], library);
    if (!api) return 1;
    auto send = [api](UINT message, WPARAM wParam, const void* lParam) {
        return SendMessage(api, message, wParam, reinterpret_cast<LPARAM>(lParam));
    };
    if (argc == 3) {
        int result = typeSentences(api, argv[2], ui);
        while (send(WX_MSG_EXIT, 0, nullptr)) {
        }
        dlclose(library);
        return result;
    }
    const std::string file = std::filesystem::absolute("woerter.wxd").string();
    send(WX_MSG_CREATE_DICTIONARY, 'D', file.c_str());
    LRESULT dictionary = send(WX_MSG_OPEN_DICTIONARY, 0, file.c_str());
    if (!dictionary) return 1;
    for (const char* word : {"Der", "Bauherr", "zahlt", "die", "Rechnung", "Zeichnungen", "liegen", "vor"})
        send(WX_MSG_ADD_WORD, static_cast<WPARAM>(dictionary), word);

    HWND edit =
        CreateWindowEx(0, kEditClass, "Der Bauherr zahlt die Rechnnung\r\nDie zeichnungen liegen vor.",
                       ES_MULTILINE, 0, 0, 0, 0, 0, 0, 0, nullptr);
    WX_AttachRecord attach{edit, 0, WX_EDIT_ADAPTER};
    if (send(WX_MSG_ATTACH, WX_ATTACH, &attach) != 1) return 1;
    ui.dialogScripts[1101] = [](DialogModel& d) {
        if (d.text(1114) != "Rechnnung") {
            d.click(1112); // ignored
            return;
        }
        d.type(1101, "Rechnung");
        d.click(1111);
    };
    ui.dialogScripts[1000] = [](DialogModel& d) { d.click(102); };
    WX_CheckRange range{edit, 0, 0, 0, 0x7FFFFFFF};
    LRESULT checked = send(WX_MSG_CHECK_TEXT, 1, &range);
    std::string text = WindowText(edit);
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, "/");
    // The help goes to the pages installed with the library.
    send(WX_MSG_HELP, 0, nullptr);
    bool help = ui.helpCalls.size() == 1 && ui.helpCalls[0].data == 12 &&
                std::filesystem::is_regular_file(ui.helpCalls[0].file) &&
                std::filesystem::path(ui.helpCalls[0].file).parent_path().filename() == "help";
    std::printf("%ld|%s|%s\n", static_cast<long>(checked), text.c_str(), help ? "Hilfe" : "keine Hilfe");

    send(WX_MSG_ATTACH, WX_DETACH, &attach);
    DestroyWindow(edit);
    while (send(WX_MSG_EXIT, 0, nullptr)) {
    }
    dlclose(library);
    return 0;
}
