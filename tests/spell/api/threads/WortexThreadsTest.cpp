// A host of the library built with a sanitizer: threads that send requests at once, an adapter that closes
// its window while the library calls it, and parts of a host that end while the others go on. A use of freed
// memory, a damaged heap or a data race ends the run.
#include "Wortex32.h"
#include "platform/win32/UiServices.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Turns off AddressSanitizer's leak report at exit, so only use-after-free and heap damage end a
// run under this build.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

// Given as the wParam of WX_WM_CHAR, so a space is typed into the window.
constexpr std::uintptr_t kSpaceChar = ' ';

// Each test gets a fresh library handle, a new temporary directory as the working directory and a
// new dictionary of fifteen words.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetUiServices(&ui); // every dialog closed unanswered
        // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's
        // writable buffer rather than a copy.
        std::string pattern = (std::filesystem::temp_directory_path() / "wxthreadsXXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        // RTLD_NOW resolves every symbol at load, so a missing one fails here and not in the
        // middle of a test.
        lib = dlopen(WORTEX32_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto init = reinterpret_cast<WX_InitFn>(dlsym(lib, WX_INIT_NAME));
        ASSERT_NE(init, nullptr);
        api = init();
        std::string path = dir + "/haupt.wxd";
        ASSERT_NE(send(WX_MSG_CREATE_DICTIONARY, 'D', path.c_str()), 0);
        intptr_t d = send(WX_MSG_OPEN_DICTIONARY, 0, path.c_str());
        ASSERT_NE(d, 0);
        // Each word must be accepted with 1; the misspellings in the tests (Rechnnung, Hauss,
        // Wintr, Gartn) are left out so they stay unknown.
        for (const char* w : {"die", "Rechnung", "liegt", "vor", "das", "Haus", "steht", "im", "Garten",
                              "Winter", "Schnee", "der", "und", "Hauses", "Rechnungen"})
            ASSERT_EQ(send(WX_MSG_ADD_WORD, static_cast<uintptr_t>(d), w), 1) << w;
    }
    void TearDown() override {
        // Repeats WX_MSG_EXIT until it answers 0, so every WX_Init still outstanding, including
        // one a test left, is undone before the library is unloaded.
        while (send(WX_MSG_EXIT, 0, nullptr)) {
        }
        if (lib) dlclose(lib);
        win32::SetUiServices(nullptr);
        // The error_code overloads keep teardown from throwing; the old working directory is
        // restored first so the temporary one can be removed.
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(dir, ec);
    }
    // Every request goes to the handle WX_Init returned, with any pointer argument carried as an
    // integer lParam.
    intptr_t send(uint32_t message, uintptr_t wParam, const void* lParam) {
        return WX_SendMessage(api, message, wParam, reinterpret_cast<intptr_t>(lParam));
    }

    win32::ScriptedUi ui;
    std::string dir;
    std::filesystem::path previous;
    void* lib = nullptr;
    WX_HWND api = 0;
};

// One round of a host's requests on its own window, every answer written down.
std::string hostRound(WX_HWND api, WX_HWND edit, const char* known, const char* unknown) {
    // Each entry is "result text|", so two rounds are equal only if every answer and every string
    // matched.
    std::string out;
    auto add = [&](intptr_t result, const std::string& s) { out += std::to_string(result) + " " + s + "|"; };
    auto ask = [&](uint32_t message, uintptr_t wParam, const void* lParam) {
        return WX_SendMessage(api, message, wParam, reinterpret_cast<intptr_t>(lParam));
    };
    char buffer[128] = {};
    std::strcpy(buffer, known);
    // The word is read back from offset 64 of the zeroed buffer, which stays empty if nothing was
    // written there.
    intptr_t found = ask(WX_MSG_FIND_WORD, 0x2000, buffer);
    add(found, buffer + 64);
    auto list = static_cast<WX_HGLOBAL>(ask(WX_MSG_SUGGESTIONS, 0, unknown));
    // Entries are 64 bytes apart and the list ends at an entry whose first byte is 0; a null lock
    // skips the loop but the handle is still unlocked and freed.
    if (auto* p = static_cast<const char*>(WX_GlobalLock(list)))
        for (; *p; p += 64)
            add(1, p);
    WX_GlobalUnlock(list);
    WX_GlobalFree(list);
    // Puts the caret at the start so the check and the caret word begin from the first character.
    WX_SendMessage(edit, WX_EM_SETSEL, 0, 0);
    // The last field is the largest int32 value, so the range reaches the end of any text.
    WX_CheckRange range{edit, 0, 0, 0, 0x7FFFFFFF};
    add(ask(WX_MSG_CHECK_TEXT, 1, &range), "");
    WX_WordRecord caret{edit, 0, 0, 0, 0, {}};
    intptr_t atCaret = ask(WX_MSG_CARET_WORD, 0, &caret);
    add(atCaret, caret.word + std::string("@") + std::to_string(caret.startColumn) + "-" +
                     std::to_string(caret.endColumn));
    WX_StateRecord state{};
    state.current.editWindow = edit;
    intptr_t answered = ask(WX_MSG_STATE, 0, &state);
    add(answered, std::to_string(state.bits) + " " + state.current.word + " " + state.atCaret.word);
    // Reading the text after the check shows whether any correction was written into the window.
    char text[256] = {};
    WX_GetWindowText(edit, text, sizeof text);
    add(1, text);
    return out;
}

struct HostText {
    const char* text;
    const char* known;
    const char* unknown;
};
// Each text carries one misspelling, a word to look up and the misspelling to ask suggestions for;
// the second text has a CRLF break to cross lines.
const HostText kTexts[] = {{"Die Rechnnung liegt vor.", "rechnung", "Rechnnung"},
                           {"Das Hauss steht\r\nim Garten.", "Hauses", "Hauss"},
                           {"Im Wintr liegt Schnee.", "winter", "Wintr"},
                           {"Der Garten und das Haus.", "Garten", "Gartn"}};

TEST_F(Library, RequestsFromSeveralThreadsAreAnsweredAsFromOne) {
    // Nothing written without an answer, so every round finds the same text.
    send(WX_MSG_OPTIONS, 2,
         reinterpret_cast<void*>(WX_DEFAULT_OPTIONS | WX_OPTION_CONFIRM_CORR | WX_OPTION_CONFIRM_SPLIT));
    auto attached = [&](const HostText& t) {
        WX_HWND edit = WX_CreateWindow(WX_EDIT_CLASS, t.text, WX_ES_MULTILINE);
        WX_AttachRecord r{edit, 0, WX_EDIT_ADAPTER};
        EXPECT_EQ(send(WX_MSG_ATTACH, WX_ATTACH, &r), 1);
        return edit;
    };
    // Reference answers come from one thread, each text on a fresh window destroyed afterwards.
    std::vector<std::string> expected;
    for (const HostText& t : kTexts) {
        WX_HWND edit = attached(t);
        expected.push_back(hostRound(api, edit, t.known, t.unknown));
        WX_DestroyWindow(edit);
    }
    // Checks that the first round's suggestions include the known word, so the comparisons below
    // compare real answers.
    ASSERT_NE(expected[0].find("Rechnung|"), std::string::npos) << expected[0];

    for (int threads : {2, 4}) {
        // One counter per thread, each written only by its own thread, so the counting itself adds
        // no race.
        std::vector<int> differing(threads, 0);
        std::vector<std::thread> running;
        for (int i = 0; i < threads; ++i)
            running.emplace_back([&, i] {
                // With 2 threads the first two texts are used; with 4 each thread has its own
                // text.
                const HostText& t = kTexts[i % std::size(kTexts)];
                WX_HWND edit = attached(t);
                for (int n = 0; n < 300; ++n)
                    if (hostRound(api, edit, t.known, t.unknown) != expected[i % std::size(kTexts)]) ++differing[i];
                WX_DestroyWindow(edit);
            });
        for (std::thread& r : running)
            r.join();
        EXPECT_EQ(differing, std::vector<int>(threads, 0)) << threads << " threads";
    }
}

// A document the host's adapter serves, which it closes at the adapter's closeAt-th call.
struct Document {
    // A plain function is given to the library as the adapter with no context, so the document it
    // serves is this one global.
    std::vector<std::string> lines;
    int32_t caretColumn = 0, caretLine = 0;
    WX_HWND api = 0, edit = 0, status = 0;
    // closeAt 0 means the window is never closed; callsAfterClose counts every call the adapter
    // gets once it has closed.
    int calls = 0, closeAt = 0, callsAfterClose = 0;
    bool destroy = true;
};
Document doc;

intptr_t adapter(WX_HWND, uint32_t command, uintptr_t wParam, intptr_t lParam) {
    // Once closed, each further call is counted and answered 0 without touching the document.
    if (doc.closeAt && doc.calls >= doc.closeAt) {
        ++doc.callsAfterClose;
        return 0;
    }
    // The closeAt-th call closes the window, destroying it or detaching it with the same record
    // used to attach, and answers 0 instead of serving the request.
    if (++doc.calls == doc.closeAt) {
        if (doc.destroy) {
            WX_DestroyWindow(doc.edit);
        } else {
            WX_AttachRecord r{doc.edit, doc.status, reinterpret_cast<uintptr_t>(&adapter)};
            WX_SendMessage(doc.api, WX_MSG_ATTACH, WX_DETACH, reinterpret_cast<intptr_t>(&r));
        }
        return 0;
    }
    // Returns null for a line number outside the document, which each command turns into a failure
    // answer.
    auto lineAt = [](intptr_t l) -> std::string* {
        return l >= 0 && static_cast<size_t>(l) < doc.lines.size() ? &doc.lines[static_cast<size_t>(l)] : nullptr;
    };
    switch (command) {
    // The caret line goes out through lParam and the column is the return value.
    case WX_AD_GET_CARET:
        *reinterpret_cast<int32_t*>(lParam) = doc.caretLine;
        return doc.caretColumn;
    case WX_AD_SET_CARET:
        doc.caretColumn = static_cast<int32_t>(wParam);
        doc.caretLine = static_cast<int32_t>(lParam);
        return 1;
    case WX_AD_LINE_LENGTH:
        return lineAt(lParam) ? static_cast<intptr_t>(lineAt(lParam)->size()) : -1;
    case WX_AD_GET_LINE: {
        auto* r = reinterpret_cast<WX_LineRecord*>(lParam);
        std::string* line = lineAt(r->line);
        if (!line) return 0;
        // Copies at most size-1 bytes and ends with 0: for a 24-character line and size 10, 9
        // bytes are copied.
        size_t n = std::min<size_t>(r->size - 1, line->size());
        std::memcpy(r->text, line->data(), n);
        r->text[n] = 0;
        return 1;
    }
    case WX_AD_REPLACE: {
        auto* r = reinterpret_cast<WX_ReplaceRecord*>(lParam);
        std::string* first = lineAt(r->startLine);
        std::string* last = lineAt(r->endLine);
        if (!first || !last) return 0;
        // Joins the start line's prefix, the new text and the end line's tail, then drops the
        // lines in between. Replacing columns 4 to 13 of "die Rechnnung liegt vor." with
        // "Rechnung" gives the tail " liegt vor.", outColumn 12 and "die Rechnung liegt vor."; on
        // a single line the erase range is empty.
        std::string tail = last->substr(static_cast<size_t>(r->endColumn));
        *first = first->substr(0, static_cast<size_t>(r->startColumn)) + r->text;
        r->outColumn = static_cast<int32_t>(first->size());
        r->outLine = r->startLine;
        *first += tail;
        doc.lines.erase(doc.lines.begin() + r->startLine + 1, doc.lines.begin() + r->endLine + 1);
        return 1;
    }
    case WX_AD_LINE_BREAK:
        // Every line is reported as ending with a hard break.
        return WX_HARD_BREAK;
    default:
        return 1;
    }
}

TEST_F(Library, AnAdapterThatClosesItsWindowEndsTheOperationWithNothingUsedAfterwards) {
    doc.api = api;
    enum Kind { Check, Typing, CaretWord };
    // Returns the operation's result; the window is attached with the adapter and a status window.
    auto run = [&](Kind kind, int closeAt, bool destroy) {
        doc.lines = {"die Rechnnung liegt vor.", "Das Hauss steht im Garten."};
        // Column 6 lies inside "Rechnnung" (columns 4 to 12); column 13 is just after it, where a
        // typed space ends the word.
        doc.caretColumn = kind == CaretWord ? 6 : 13;
        doc.caretLine = 0;
        doc.calls = doc.callsAfterClose = 0;
        doc.closeAt = closeAt;
        doc.destroy = destroy;
        // A window with no class, so the library reads and writes its text only through the
        // adapter.
        doc.edit = WX_CreateWindow(nullptr, "", 0);
        WX_AttachRecord r{doc.edit, doc.status, reinterpret_cast<uintptr_t>(&adapter)};
        EXPECT_EQ(send(WX_MSG_ATTACH, WX_ATTACH, &r), 1);
        intptr_t result = 0;
        if (kind == Check) {
            WX_CheckRange range{doc.edit, 0, 0, 0, 0x7FFFFFFF};
            result = send(WX_MSG_CHECK_TEXT, 1, &range);
        } else if (kind == Typing) {
            result = WX_SendMessage(doc.edit, WX_WM_CHAR, kSpaceChar, 0);
        } else {
            result = send(WX_MSG_CHECK_CARET_WORD, 2, reinterpret_cast<void*>(static_cast<uintptr_t>(doc.edit)));
        }
        // A window that stayed: detached (no longer the library's), then the host's to destroy.
        EXPECT_EQ(send(WX_MSG_ATTACH, WX_DETACH, &r), closeAt && doc.calls >= closeAt ? 0 : 1);
        WX_DestroyWindow(doc.edit);
        return result;
    };
    // One status window serves every run and is destroyed only after all of them.
    doc.status = WX_CreateWindow(nullptr, "", 0);
    for (Kind kind : {Check, Typing, CaretWord}) {
        // A run that never closes counts how many adapter calls the whole operation makes; the
        // loops below then close the window at each of those calls in turn, once by destroying and
        // once by detaching.
        run(kind, 0, true);
        const int calls = doc.calls;
        ASSERT_GT(calls, 4) << kind;
        for (bool destroy : {true, false})
            for (int at = 1; at <= calls; ++at) {
                ui.shown.clear();
                intptr_t result = run(kind, at, destroy);
                SCOPED_TRACE(testing::Message() << "operation " << kind << ", closed at call " << at
                                                << (destroy ? " (destroyed)" : " (detached)"));
                // A run that closes earlier can end with fewer calls than the full one.
                if (doc.calls < at) continue; // the run took another way before reaching this call
                EXPECT_EQ(doc.callsAfterClose, 0) << "the adapter of a closed window is not called again";
                // Only the typed key's result is left unchecked; the check and caret-word requests
                // must answer 0 once their window is gone.
                if (kind != Typing) EXPECT_EQ(result, 0);
                EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
            }
    }
    WX_DestroyWindow(doc.status);
    // The library goes on serving.
    char word[128] = "Rechnung";
    EXPECT_NE(send(WX_MSG_FIND_WORD, 0, word), 0);
}

// What a part of a host sees of its window: a sentence typed key by key and the word marked meanwhile,
// immediate checking, a check from the start and the word at the caret where it stopped.
std::string typedRound(WX_HWND api, WX_HWND edit) {
    std::string out;
    auto ask = [&](uint32_t message, uintptr_t wParam, const void* lParam) {
        return WX_SendMessage(api, message, wParam, reinterpret_cast<intptr_t>(lParam));
    };
    // Empties the window first, so every round starts from the same text whatever the last one
    // left.
    WX_SetWindowText(edit, "");
    for (char c : std::string("Das Hauss steht "))
        WX_SendMessage(edit, WX_WM_CHAR, static_cast<unsigned char>(c), 0);
    auto word = [&](uint32_t message) {
        WX_WordRecord r{edit, 0, 0, 0, 0, {}};
        intptr_t found = ask(message, 0, &r);
        return std::to_string(found) + " " + r.word + "@" + std::to_string(r.startColumn) + "|";
    };
    out += word(WX_MSG_MARKED_WORD);
    out +=
        std::to_string(ask(WX_MSG_IMMEDIATE, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(edit)))) + "|";
    WX_SendMessage(edit, WX_EM_SETSEL, 0, 0);
    // Unlike hostRound, both the wParam and the range's end are 0.
    WX_CheckRange range{edit, 0, 0, 0, 0};
    out += std::to_string(ask(WX_MSG_CHECK_TEXT, 0, &range)) + "|";
    out += word(WX_MSG_CARET_WORD);
    char text[64] = {};
    WX_GetWindowText(edit, text, sizeof text);
    return out + text;
}

// Two parts of a host, each with its own WX_Init and window: the exit of one leaves the other's window
// attached and checked; only the last exit detaches it.
TEST_F(Library, OnePartsExitLeavesTheOtherPartsWindowAttached) {
    send(WX_MSG_OPTIONS, 2,
         reinterpret_cast<void*>(WX_DEFAULT_OPTIONS | WX_OPTION_CONFIRM_CORR | WX_OPTION_CONFIRM_SPLIT));
    auto init = reinterpret_cast<WX_InitFn>(dlsym(lib, WX_INIT_NAME));
    auto attached = [&] {
        WX_HWND edit = WX_CreateWindow(WX_EDIT_CLASS, "", WX_ES_MULTILINE);
        WX_AttachRecord r{edit, 0, WX_EDIT_ADAPTER};
        EXPECT_EQ(send(WX_MSG_ATTACH, WX_ATTACH, &r), 1);
        return edit;
    };
    WX_HWND letter = attached();
    const std::string expected = typedRound(api, letter);
    // "Hauss" starts at column 4 after "Das ", and the text comes back unchanged because every
    // confirmation dialog closes unanswered.
    EXPECT_EQ(expected, "1 Hauss@4|1|1|1 Hauss@4|Das Hauss steht ");

    // The report part in another thread, round by round, while the letter is typed; then in the same thread.
    auto reportPart = [&] {
        // A second WX_Init in the same process gives back the same handle, and its exit below
        // answers 1.
        EXPECT_EQ(init(), api);
        WX_HWND report = attached();
        // Runs while the letter thread types, so both windows are served at the same time.
        EXPECT_EQ(typedRound(api, report), expected);
        EXPECT_EQ(send(WX_MSG_EXIT, 0, nullptr), 1);
        EXPECT_EQ(typedRound(api, report), expected)
            << "the report's own window stays the report's to detach";
        WX_DestroyWindow(report);
    };
    int differing = 0;
    std::thread report([&] {
        for (int n = 0; n < 20; ++n)
            reportPart();
    });
    // The letter is typed 40 times while the report part attaches, exits and destroys its window
    // 20 times.
    for (int n = 0; n < 40; ++n)
        if (typedRound(api, letter) != expected) ++differing;
    report.join();
    EXPECT_EQ(differing, 0);
    reportPart();
    EXPECT_EQ(typedRound(api, letter), expected);

    // A key that reached the library's procedure as the window was detached meanwhile goes on to the window.
    auto procedure = reinterpret_cast<win32::WNDPROC>(win32::GetWindowLongPtr(letter, win32::GWLP_WNDPROC));
    WX_AttachRecord r{letter, 0, WX_EDIT_ADAPTER};
    EXPECT_EQ(send(WX_MSG_ATTACH, WX_DETACH, &r), 1);
    WX_SetWindowText(letter, "");
    // The key goes straight to the old procedure of a detached window and must still reach the
    // text, which gives the "a" of "ab".
    win32::CallWindowProc(procedure, letter, WX_WM_CHAR, 'a', 0);
    EXPECT_EQ(send(WX_MSG_ATTACH, WX_ATTACH, &r), 1);

    // The last exit detaches it: typing goes on without the library.
    EXPECT_EQ(send(WX_MSG_EXIT, 0, nullptr), 1);
    WX_SendMessage(letter, WX_WM_CHAR, 'b', 0);
    char text[16] = {};
    WX_GetWindowText(letter, text, sizeof text);
    EXPECT_STREQ(text, "ab");
    WX_DestroyWindow(letter);
}

} // namespace
