/*
 * Hooks edit windows into the spelling library by replacing their window procedure with
 * EditSubclassProc, and keeps one EditAttachment per window in a list of global blocks that starts
 * at LibraryState::attachments. Everything the checker does to a window passes through Adapter.
 * Adapter calls the attachment's adapter procedure: EditAdapterProc for standard edit controls,
 * RichTextAdapterProc for the RT_ message set, or a procedure the host supplies. RunEditOperation
 * frames each request: it freezes drawing, records the caret, runs the operation, then puts caret
 * and view back and thaws. A window that goes away is retired rather than freed, and its block
 * waits for FreeRetiredAttachments. Lines are read through a sorted per-attachment cache that
 * input and change messages empty.
 */
#include "Attachments.h"
#include "platform/win32/EditControl.h"
#include "platform/win32/GlobalMemory.h"
#include "LibraryState.h"
#include "Support.h"
#include "TextCheck.h"
#include "DictionarySet.h"

#include "Wortex32.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wortex {

using namespace win32;

// The records and numbers a host takes from the public header are the library's own.
static_assert(sizeof(WX_AttachRecord) == sizeof(AttachRecord) && sizeof(WX_LineRecord) == sizeof(LineRecord) &&
              sizeof(WX_ReplaceRecord) == sizeof(ReplaceRecord) && sizeof(WX_MarkRecord) == sizeof(MarkRecord) &&
              sizeof(WX_WordRecord) == sizeof(WordRecord) && sizeof(WX_CheckRange) == sizeof(CheckRange) &&
              sizeof(WX_StateRecord) == sizeof(AttachmentStateRecord));
// Besides equal sizes, the members the library reaches through pointers must sit at the same
// offsets in both declarations.
static_assert(offsetof(WX_ReplaceRecord, text) == offsetof(ReplaceRecord, text) &&
              offsetof(WX_LineRecord, memory) == offsetof(LineRecord, memory) &&
              offsetof(WX_MarkRecord, correction) == offsetof(MarkRecord, correction) &&
              offsetof(WX_StateRecord, bits) == offsetof(AttachmentStateRecord, bits));
// The command, break and option numbers a host passes must equal the library's own constants.
static_assert(WX_AD_FREEZE == kAdFreeze && WX_AD_RESTORE_VIEW == kAdRestoreView && WX_AD_LINE_BREAK == kAdLineBreak &&
              WX_AD_STATUS_SHOW == kAdStatusShow && WX_AD_STATUS_CLEAR == kAdStatusClear &&
              WX_HARD_BREAK == kHardBreak && WX_SOFT_BREAK == kSoftBreak && WX_RICHTEXT_ADAPTER == kRichTextAdapter &&
              WX_DEFAULT_OPTIONS == kDefaultOptions && WX_OPTION_AUTO_SPLIT == kOptionAutoSplit &&
              WX_OPTION_CONFIRM_CORR == kOptionConfirmCorr);

namespace {

// The request number that RunEditOperation handles as attach (wParam 0 or 2) or detach (wParam 1).
constexpr UINT kAttach = 1194;

// Returns the block's address with its lock count back where it was; callers go on using the
// pointer after the unlock. The result is null when the block cannot be locked.
EditAttachment* attachmentAt(HGLOBAL h) {
    auto* a = static_cast<EditAttachment*>(LockBlock(h));
    if (a) UnlockBlock(h);
    return a;
}

// Windows the library's procedure stays chained into after their attachment went (someone subclassed
// them again): their messages go on to the procedure the library had replaced.
std::map<HWND, WNDPROC>& orphans() {
    static std::map<HWND, WNDPROC> m;
    return m;
}

// Looks up the shared object that contains EditSubclassProc. Reopening it with RTLD_NOLOAD loads
// nothing new, and RTLD_NODELETE keeps it in memory while orphaned windows still call into it,
// even though the handle is not kept.
void keepLibraryLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&EditSubclassProc), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Attachments retired while the library was at work; an operation, a typing check or a dialog further out
// may still hold them.
std::vector<HGLOBAL>& retiredAttachments() {
    static std::vector<HGLOBAL> r;
    return r;
}

// Takes the window's attachment out of the list. Its block stays until the library's outermost call ends
// (FreeRetiredAttachments); its line cache too, whose lines a caller further out may still read.
void retire(LibraryState& s, HWND window) {
    // A singly linked list, so the predecessor is tracked to unlink. A block that cannot be locked
    // ends the walk with nothing changed, and only the first match is removed. The retired flag
    // makes Adapter and the line cache answer nothing from now on.
    HGLOBAL prev = 0;
    for (HGLOBAL h = s.attachments; h;) {
        EditAttachment* a = attachmentAt(h);
        if (!a) return;
        HGLOBAL next = a->next;
        if (a->editWindow == window) {
            if (prev)
                attachmentAt(prev)->next = next;
            else
                s.attachments = next;
            a->next = 0;
            a->retired = 1;
            retiredAttachments().push_back(h);
            return;
        }
        prev = h;
        h = next;
    }
}

// Takes the library's procedure out of the window; the exit safety message when another replaced it.
void restoreProcedure(EditAttachment& a) {
    HWND w = a.editWindow;
    // If the library's procedure is still the window's current one, the previous one is put back.
    // Otherwise another procedure is chained above it, and removing it would cut that chain. The
    // window then becomes an orphan forwarding to previousProc, and the library is pinned. A
    // destroyed window needs neither.
    if (GetWindowLongPtr(w, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&EditSubclassProc)) {
        SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(a.previousProc));
    } else if (IsWindow(w)) {
        orphans()[w] = a.previousProc;
        keepLibraryLoaded();
        ExitSafetyMessage();
    }
}

// The procedure is handled before the attachment leaves the list.
void detach(LibraryState& s, EditAttachment& a) {
    restoreProcedure(a);
    retire(s, a.editWindow);
}

LRESULT attach(LibraryState& s, const AttachRecord& r) {
    // A window already attached succeeds without changes, so wParam 2 acts like 0 here. A handle
    // that is not a window fails with 0.
    if (FindAttachment(s, r.editWindow)) return 1;
    if (!IsWindow(r.editWindow)) return 0;
    HGLOBAL h = AllocBlock(sizeof(EditAttachment));
    EditAttachment* a = h ? attachmentAt(h) : nullptr;
    if (!a) return 0;
    // The block is zeroed, so every flag, depth and pointer not set below starts at 0.
    std::memset(a, 0, sizeof *a);
    a->editWindow = r.editWindow;
    a->statusWindow = r.statusWindow;
    // The three known adapter numbers select the built-in procedures; any other value is taken as
    // the address of the host's own procedure.
    if (r.adapter == kEditAdapter)
        a->adapter = &EditAdapterProc;
    else if (r.adapter == kRichTextAdapter || r.adapter == kRichTextAdapter32)
        a->adapter = &RichTextAdapterProc;
    else
        a->adapter = reinterpret_cast<WNDPROC>(r.adapter);
    a->immediate = (s.options & kOptionAutoCheck) ? 1 : 0;
    // -1 means no mark and no last word.
    a->markStartLine = a->markStartColumn = a->markEndLine = a->markEndColumn = -1;
    a->lastWordStartLine = a->lastWordStartColumn = -1;
    // An empty change range: the first line change sets both ends, because low starts at the
    // largest int32 and high at -1.
    a->changeLow = 0x7FFFFFFF;
    a->changeHigh = -1;
    // New attachments go to the end of the list, so lookups meet them in attach order.
    if (!s.attachments) {
        s.attachments = h;
    } else {
        HGLOBAL last = s.attachments;
        while (attachmentAt(last)->next)
            last = attachmentAt(last)->next;
        attachmentAt(last)->next = h;
    }
    // A window reattached after being orphaned is handled as attached again, and its forwarding
    // entry goes.
    orphans().erase(r.editWindow);
    // Whatever procedure is current now, possibly one chained above an earlier hook, is what the
    // library forwards to.
    a->previousProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(r.editWindow, GWLP_WNDPROC));
    // The procedure is swapped last, after the attachment is complete and in the list.
    SetWindowLongPtr(r.editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc));
    return 1;
}

// Keyboard messages from WM_KEYDOWN to WM_SYSDEADCHAR and mouse-button messages from
// WM_LBUTTONDOWN to WM_MBUTTONDBLCLK. WM_MOUSEMOVE lies just below that range and is not counted.
bool isInputMessage(UINT m) {
    return (m >= WM_KEYDOWN && m <= WM_SYSDEADCHAR) || (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK);
}

// RT_GETCARET answers with the address of two int32 values, the column at [0] and the line at [1];
// the result is null when it has none.
std::int32_t* caretPair(HWND w) {
    return reinterpret_cast<std::int32_t*>(SendMessage(w, RT_GETCARET, 0, 0));
}

// Both texts are bounded by their array size, since they need not end in a null. Example: "Hause"
// with correction "Haus" and bit 0 of kind set gives "Hause -> Haus ?".
std::string statusText(WPARAM kind, const MarkRecord& m) {
    std::string t(m.inText, strnlen(m.inText, sizeof m.inText));
    if (m.correction[0]) t += " -> " + std::string(m.correction, strnlen(m.correction, sizeof m.correction));
    if (kind & 1) t += " ?";
    return t;
}

} // namespace

// Called through variables, so the typing check and hyphenation routines can be exchanged at run
// time.
LRESULT (*TypingCheck)(LibraryState&, EditAttachment&, UINT, WPARAM, LPARAM) = &CheckWhileTyping;
void (*AutoHyphenation)(LibraryState&, EditAttachment&, std::int32_t, std::int32_t) = &HyphenateChangedLines;

// A null window or a block that cannot be locked finds nothing.
EditAttachment* FindAttachment(LibraryState& s, HWND window) {
    if (!window) return nullptr;
    for (HGLOBAL h = s.attachments; h;) {
        EditAttachment* a = attachmentAt(h);
        if (!a) return nullptr;
        if (a->editWindow == window) return a;
        h = a->next;
    }
    return nullptr;
}

LRESULT Adapter(EditAttachment& a, UINT command, WPARAM wParam, LPARAM lParam) {
    // The window has gone: no line, nothing done.
    if (a.retired) return command == kAdLineLength ? -1 : 0;
    // Status commands go through the same adapter but to the status window; without one they do
    // nothing and return 0.
    if (command == kAdStatusShow || command == kAdStatusClear) {
        if (!a.statusWindow) return 0;
        return CallWindowProc(a.adapter, a.statusWindow, command, wParam, lParam);
    }
    return CallWindowProc(a.adapter, a.editWindow, command, wParam, lParam);
}

// True only when the adapter reports kSoftBreak after the line, that is, a break the window made
// by wrapping.
bool WrappedAfter(EditAttachment& a, std::int32_t line) {
    return Adapter(a, kAdLineBreak, 0, line) == kSoftBreak;
}

LRESULT EditAdapterProc(HWND w, UINT command, WPARAM wParam, LPARAM lParam) {
    const bool multi = (GetWindowLongPtr(w, GWL_STYLE) & ES_MULTILINE) != 0;
    auto lineIndex = [&](std::intptr_t line) {
        return SendMessage(w, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    };
    auto readCaret = [&](std::int32_t* line) -> LRESULT {
        DWORD start = 0, end = 0;
        SendMessage(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        LRESULT l = 0, lineStart = 0;
        if (multi) {
            l = SendMessage(w, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
            lineStart = lineIndex(l);
        }
        if (line) *line = static_cast<std::int32_t>(l);
        return static_cast<LRESULT>(std::max(start, end)) - lineStart;
    };
    switch (command) {
    // wParam 0 stops redrawing. A nonzero wParam turns it back on, scrolls the caret into view,
    // invalidates a single-line edit as a whole and paints at once.
    case kAdFreeze:
        SendMessage(w, WM_SETREDRAW, wParam, 0);
        if (wParam) {
            SendMessage(w, EM_SCROLLCARET, 0, 0);
            if (!multi) InvalidateRect(w, nullptr, false);
            UpdateWindow(w);
        }
        return 1;
    case kAdGetCaret:
        return readCaret(reinterpret_cast<std::int32_t*>(lParam));
    case kAdSetCaret: {
        // Column plus line start gives the character position. Equal start and end in EM_SETSEL
        // place the caret without a selection.
        LRESULT pos = static_cast<LRESULT>(wParam) + (multi ? lineIndex(lParam) : 0);
        SendMessage(w, EM_SETSEL, static_cast<WPARAM>(pos), pos);
        SendMessage(w, EM_SCROLLCARET, 0, 0);
        return 1;
    }
    // An edit control cannot show marks, so these succeed without doing anything.
    case kAdShowMark:
    case kAdClearMark:
        return 1;
    case kAdLineLength: {
        // A single-line edit has no line after 0, and EM_LINEINDEX gives -1 for a line beyond the
        // last.
        if (!multi && lParam > 0) return -1;
        LRESULT index = lineIndex(lParam);
        if (index < 0) return -1;
        return SendMessage(w, EM_LINELENGTH, static_cast<WPARAM>(index), 0);
    }
    case kAdGetLine: {
        auto* r = reinterpret_cast<LineRecord*>(lParam);
        if (!r || !r->text || r->size == 0) return 0;
        // One byte of the buffer is kept for the terminating null. EM_GETLINE takes the buffer's
        // capacity in its first 16 bits, written over the buffer's start.
        std::uint32_t want = r->size - 1;
        if (r->size >= 3 && want <= 0xFFFF) {
            auto n = static_cast<std::uint16_t>(want);
            std::memcpy(r->text, &n, sizeof n);
            LRESULT got =
                SendMessage(w, EM_GETLINE, static_cast<WPARAM>(r->line), reinterpret_cast<LPARAM>(r->text));
            // EM_GETLINE copies no terminating null, so the last byte is set to 0.
            r->text[r->size - 1] = 0;
            return got;
        }
        // The count of EM_GETLINE has 16 bits: longer (and one-character) lines come from the whole text.
        LRESULT index = multi ? lineIndex(r->line) : 0;
        if (index < 0) return 0;
        // Example: a line starting at position 70000, with want 5, is copied as the five
        // characters from 70000 out of the whole text; a start beyond the text's end gives 0.
        std::string all(static_cast<std::size_t>(SendMessage(w, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
        all.resize(static_cast<std::size_t>(
            SendMessage(w, WM_GETTEXT, all.size(), reinterpret_cast<LPARAM>(all.data()))));
        auto from = static_cast<std::size_t>(index);
        if (from > all.size()) return 0;
        std::size_t n = std::min<std::size_t>(want, all.size() - from);
        std::memcpy(r->text, all.data() + from, n);
        r->text[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case kAdReplace: {
        auto* r = reinterpret_cast<ReplaceRecord*>(lParam);
        if (!r) return 0;
        // Both ends are turned into character positions, selected and replaced; a null text
        // replaces the range with nothing. outLine and outColumn get the caret after the
        // replacement.
        LRESULT s = r->startColumn + (multi ? lineIndex(r->startLine) : 0);
        LRESULT e = r->endColumn + (multi ? lineIndex(r->endLine) : 0);
        SendMessage(w, EM_SETSEL, static_cast<WPARAM>(s), e);
        SendMessage(w, EM_SCROLLCARET, 0, 0);
        SendMessage(w, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(r->text ? r->text : ""));
        r->outColumn = static_cast<std::int32_t>(readCaret(&r->outLine));
        return 1;
    }
    case kAdSaveView: {
        auto* v = reinterpret_cast<std::int32_t*>(lParam);
        if (!v) return 0;
        // Keeps the selection's start in v[1] and its end in v[3]; this adapter does not use the
        // other slots.
        SendMessage(w, EM_GETSEL, reinterpret_cast<WPARAM>(&v[1]), reinterpret_cast<LPARAM>(&v[3]));
        return 1;
    }
    case kAdRestoreView: {
        auto* v = reinterpret_cast<std::int32_t*>(lParam);
        if (!v) return 0;
        // Only a saved non-empty selection is reselected.
        if (v[1] != v[3]) {
            SendMessage(w, EM_SETSEL, static_cast<WPARAM>(v[1]), v[3]);
            SendMessage(w, EM_SCROLLCARET, 0, 0);
        }
        return 1;
    }
    case kAdLineBreak: {
        if (!multi) return lParam == 0 ? kHardBreak : 0;
        LRESULT index = lineIndex(lParam);
        if (index < 0) return 0;
        LRESULT next = lineIndex(lParam + 1);
        // Between a line and the next, the text holds CR LF where the user broke it, nothing where the
        // window wrapped it. The last line ends the text.
        if (next < 0) return kHardBreak;
        // Example: a line starting at 0 with length 10 followed by a line starting at 12 has CR LF
        // between them, a hard break. If the next line starts at 10, it is a soft break.
        return next > index + SendMessage(w, EM_LINELENGTH, static_cast<WPARAM>(index), 0) ? kHardBreak
                                                                                           : kSoftBreak;
    }
    case kAdStatusShow: {
        auto* m = reinterpret_cast<const MarkRecord*>(lParam);
        if (!m) return 0;
        // An edit control used as the status window shows the status as its text.
        SetWindowText(w, statusText(wParam, *m).c_str());
        return 1;
    }
    case kAdStatusClear:
        SetWindowText(w, "");
        return 1;
    default:
        return 0;
    }
}

LRESULT RichTextAdapterProc(HWND w, UINT command, WPARAM wParam, LPARAM lParam) {
    auto send = [&](UINT m, std::intptr_t a, std::intptr_t b) {
        return SendMessage(w, m, static_cast<WPARAM>(a), b);
    };
    // Puts the caret at the start, then extends the selection. On one line the extent is a column
    // count; across lines it is the end column and the line count. Example: (3,5) to (8,5) sends 5
    // and 0, and (3,5) to (2,7) sends 2 and 2.
    auto selectRange = [&](std::int32_t sc, std::int32_t sl, std::int32_t ec, std::int32_t el) {
        send(RT_SETCARET, sc, sl);
        send(RT_SELECT, sl == el ? ec - sc : ec, el - sl);
    };
    switch (command) {
    case kAdFreeze:
        send(WM_SETREDRAW, static_cast<std::intptr_t>(wParam), 0);
        return 1;
    case kAdGetCaret: {
        std::int32_t* p = caretPair(w);
        if (!p) return 0;
        if (lParam) *reinterpret_cast<std::int32_t*>(lParam) = p[1];
        return p[0];
    }
    case kAdSetCaret:
        send(RT_SETCARET, static_cast<std::intptr_t>(wParam), lParam);
        return 1;
    case kAdShowMark: {
        auto* m = reinterpret_cast<const MarkRecord*>(lParam);
        // Marks show as a selection only when bit 1 (value 2) of wParam is set; the same bit
        // governs clearing.
        if (m && (wParam & 2)) selectRange(m->startColumn, m->startLine, m->endColumn, m->endLine);
        return 1;
    }
    case kAdClearMark:
        if (wParam & 2) send(RT_SELECT, 0, 0);
        return 1;
    case kAdLineLength:
        // Lines are bounded by RT_GETLINECOUNT; a negative or too-large line gives -1.
        if (lParam < 0 || send(RT_GETLINECOUNT, 0, 0) <= lParam) return -1;
        return send(RT_LINELENGTH, 0, lParam);
    case kAdGetLine: {
        auto* r = reinterpret_cast<LineRecord*>(lParam);
        if (!r || !r->text) return 0;
        std::int32_t* p = caretPair(w);
        // RT_GETCARETLINE reads the caret's line, so the caret is moved there first. The caret is
        // not put back here; RunEditOperation restores it when the operation ends.
        if (!p || p[1] != r->line) send(RT_SETCARET, 0, r->line);
        return send(RT_GETCARETLINE, static_cast<std::intptr_t>(r->size), reinterpret_cast<LPARAM>(r->text));
    }
    case kAdReplace: {
        auto* r = reinterpret_cast<ReplaceRecord*>(lParam);
        if (!r) return 0;
        selectRange(r->startColumn, r->startLine, r->endColumn, r->endLine);
        send(RT_REPLACESEL, 0, reinterpret_cast<LPARAM>(r->text ? r->text : ""));
        if (std::int32_t* p = caretPair(w)) {
            r->outColumn = p[0];
            r->outLine = p[1];
        }
        return 1;
    }
    case kAdSaveView: {
        auto* v = reinterpret_cast<std::int32_t*>(lParam);
        if (!v) return 0;
        // v[1] and v[2] get the first visible column and line, v[3] and v[4] the caret's. Without
        // a first visible position the view stays zeroed, and restoring it later does nothing.
        auto* first = reinterpret_cast<std::int32_t*>(send(RT_FIRSTVISIBLE, 0, 0));
        if (!first) return 1;
        v[1] = first[0];
        v[2] = first[1];
        if (std::int32_t* p = caretPair(w)) {
            v[3] = p[0];
            v[4] = p[1];
        }
        return 1;
    }
    case kAdRestoreView: {
        auto* v = reinterpret_cast<std::int32_t*>(lParam);
        if (!v) return 0;
        // Nothing to do when the first visible position was the caret or RT_VIEWUNCHANGED reports
        // the view unchanged.
        if ((v[1] == v[3] && v[2] == v[4]) || send(RT_VIEWUNCHANGED, 0, 0)) return 1;
        send(RT_SETCARET, v[3], v[4]);
        bool after = v[2] > v[4] || (v[2] == v[4] && v[1] > v[3]);
        std::intptr_t columns = after ? v[1] : v[1] - send(RT_LINELENGTH, 0, v[2]);
        send(RT_SELECT, columns, v[2] - v[4]);
        return 1;
    }
    case kAdLineBreak:
        return lParam < 0 ? 0 : send(RT_LINEBREAK, 0, lParam);
    case kAdStatusShow: {
        auto* m = reinterpret_cast<const MarkRecord*>(lParam);
        if (!m) return 0;
        std::string t = statusText(wParam, *m);
        // Before sending, bytes 0x8C and 0x9C become "Oe" and "oe", but only while i is below 62;
        // bytes 0x8A and 0x9A become "S" and "s". The extra ++i steps over the inserted 'e'.
        for (std::size_t i = 0; i < t.size(); ++i) {
            auto c = static_cast<unsigned char>(t[i]);
            if ((c == 0x8C || c == 0x9C) && i < 62) {
                t[i] = c == 0x8C ? 'O' : 'o';
                t.insert(i + 1, 1, 'e');
                ++i;
            } else if (c == 0x8A) {
                t[i] = 'S';
            } else if (c == 0x9A) {
                t[i] = 's';
            }
        }
        // The length is passed with the text.
        send(RT_SETSTATUS, static_cast<std::intptr_t>(t.size()), reinterpret_cast<LPARAM>(t.c_str()));
        return 1;
    }
    case kAdStatusClear:
        send(RT_SETSTATUS, 0, reinterpret_cast<LPARAM>(""));
        return 1;
    default:
        return 0;
    }
}

// Each record owns a locked moveable block, unlocked and freed before the record itself. Records
// are deleted as CachedLineRecord, the type CachedLine created them with.
void EmptyLineCache(EditAttachment& a) {
    while (LineRecord* r = a.lineCache) {
        a.lineCache = r->next;
        GlobalUnlock(r->memory);
        GlobalFree(r->memory);
        delete static_cast<CachedLineRecord*>(r);
    }
}

// error is set for a retired attachment, a negative length or a failed allocation or read. An
// empty line returns null with error false, so callers must tell the two apart by error.
CachedLineRecord* CachedLine(EditAttachment& a, std::int32_t line, bool* error) {
    if (error) *error = a.retired != 0;
    if (a.retired) return nullptr;
    for (LineRecord* r = a.lineCache; r; r = r->next)
        if (r->line == line) return static_cast<CachedLineRecord*>(r);
    LRESULT length = Adapter(a, kAdLineLength, 0, line);
    if (length < 0) {
        if (error) *error = true;
        return nullptr;
    }
    if (length == 0) return nullptr;
    auto* r = new CachedLineRecord{};
    r->line = line;
    // One byte more than the line for the null. Example: a line of 5 characters gets a buffer of
    // 6, and kAdGetLine asks for 5.
    r->size = static_cast<std::uint32_t>(length + 1);
    r->memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, r->size);
    r->text = r->memory ? static_cast<char*>(GlobalLock(r->memory)) : nullptr;
    if (!r->text || !Adapter(a, kAdGetLine, 0, reinterpret_cast<LPARAM>(static_cast<LineRecord*>(r)))) {
        if (r->memory) {
            GlobalUnlock(r->memory);
            GlobalFree(r->memory);
        }
        delete r;
        if (error) *error = true;
        return nullptr;
    }
    // The cache stays sorted by line: the record goes before the first entry whose line is not
    // smaller.
    LineRecord** at = &a.lineCache;
    while (*at && (*at)->line < line)
        at = &(*at)->next;
    r->next = *at;
    *at = r;
    return r;
}

// A cached line answers from its buffer size without asking the window; a retired attachment or an
// unknown line gives -1.
std::int32_t CachedLineLength(EditAttachment& a, std::int32_t line) {
    if (a.retired) return -1;
    for (LineRecord* r = a.lineCache; r; r = r->next)
        if (r->line == line) return static_cast<std::int32_t>(r->size - 1);
    LRESULT n = Adapter(a, kAdLineLength, 0, line);
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

namespace {
// The set of dictionaries the cached state was worked out on; a dialog may close or open dictionaries
// without any request reaching the api window.
std::uint64_t cachedStamp = 0;
} // namespace

// Remembers the state record for one window together with the dictionary stamp of the moment.
void CacheAttachmentState(LibraryState& s, HWND window, const void* record) {
    std::memcpy(s.cachedState, record, sizeof s.cachedState);
    s.cachedWindow = window;
    cachedStamp = DictionaryStamp();
}

bool AttachmentStateCached(LibraryState& s, HWND window) {
    if (!window || s.cachedWindow != window) return false;
    if (cachedStamp == DictionaryStamp()) return true;
    // A changed dictionary set drops the cached window, so later calls do not compare stamps
    // again.
    s.cachedWindow = 0;
    return false;
}

// Only while frozen: thawing once lets the window paint, refreezing restores the state, and
// freezeDepth is left untouched.
void ThawForDrawing(EditAttachment& a) {
    if (a.freezeDepth <= 0) return;
    ShowCaret(a.editWindow);
    Adapter(a, kAdFreeze, 1, 0);
    Adapter(a, kAdFreeze, 0, 0);
    HideCaret(a.editWindow);
}

LRESULT RunEditOperation(LibraryState& s, UINT message, EditOperation operation, WPARAM wParam,
                         LPARAM lParam) {
    HWND w = 0;
    // These request numbers carry the window handle itself in lParam; every other request points
    // to a record that starts with the handle.
    if (message == 1195 || message == 1196 || message == 1197 || message == 1202 || message == 1203) {
        w = static_cast<HWND>(lParam);
    } else {
        if (!lParam) return 0;
        w = *reinterpret_cast<const HWND*>(lParam);
    }
    // A repeated state request for the same window, with the dictionaries unchanged, copies the
    // cached state without running the operation.
    if (message == 1204 && AttachmentStateCached(s, w)) {
        std::memcpy(reinterpret_cast<void*>(lParam), s.cachedState, sizeof s.cachedState);
        return 1;
    }
    if (message == kAttach) {
        const auto& r = *reinterpret_cast<const AttachRecord*>(lParam);
        if (wParam == 0 || wParam == 2) return attach(s, r);
        if (wParam != 1) return 0;
        EditAttachment* a = FindAttachment(s, w);
        if (!a) return 0;
        detach(s, *a);
        return 1;
    }
    EditAttachment* a = FindAttachment(s, w);
    if (!a) return 0;
    // Forgets the last word even when the request is refused below because an operation is
    // running.
    if (message == 1202) {
        a->lastWordStartLine = a->lastWordStartColumn = -1;
        a->lastWord[0] = 0;
    }
    // A second request for the window while one runs is refused with 0.
    if (a->operationRunning) return 0;
    EnterLibrary();
    a->operationRunning = 1;
    // Only the outermost freeze stops drawing and hides the caret; freezeDepth counts the nesting.
    if (a->freezeDepth == 0) {
        Adapter(*a, kAdFreeze, 0, 0);
        HideCaret(w);
    }
    ++a->freezeDepth;
    std::int32_t view[5] = {};
    if (message == 1204) Adapter(*a, kAdSaveView, 0, reinterpret_cast<LPARAM>(view));
    std::int32_t line = 0;
    // The caret is recorded both as it is and as wanted. An operation may change the wanted
    // position, and afterwards the caret is moved there if it differs.
    a->caretColumn = a->wantedColumn =
        static_cast<std::int32_t>(Adapter(*a, kAdGetCaret, 0, reinterpret_cast<LPARAM>(&line)));
    a->caretLine = a->wantedLine = line;
    LRESULT result = operation ? operation(s, *a, wParam, lParam) : 0;
    // A window that went meanwhile (closed by an adapter or a dialog) ends the operation with result 0.
    if (a->retired) {
        if (s.cachedWindow == w) s.cachedWindow = 0;
    } else {
        // The operation may have changed the text, so no cached line survives it.
        EmptyLineCache(*a);
        line = 0;
        auto column = static_cast<std::int32_t>(Adapter(*a, kAdGetCaret, 0, reinterpret_cast<LPARAM>(&line)));
        // Puts the caret back where it was, or where the operation wanted it.
        if (column != a->wantedColumn || line != a->wantedLine)
            Adapter(*a, kAdSetCaret, static_cast<WPARAM>(a->wantedColumn), a->wantedLine);
        if (message == 1204) Adapter(*a, kAdRestoreView, 0, reinterpret_cast<LPARAM>(view));
        if (--a->freezeDepth == 0) {
            Adapter(*a, kAdFreeze, 1, 0);
            ShowCaret(w);
        }
        a->operationRunning = 0;
    }
    if (a->retired) result = 0;
    LeaveLibrary();
    return result;
}

LRESULT EditSubclassProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    // The library mutex is held for the whole message, including the call into the previous
    // procedure.
    std::lock_guard lock(LibraryMutex());
    LibraryState* s = LockLibraryState();
    EditAttachment* a = s ? FindAttachment(*s, w) : nullptr;
    if (!a) {
        if (s) UnlockLibraryState();
        // An orphaned window forwards to the procedure it had before the library; its entry goes
        // with WM_NCDESTROY, the window's last message.
        auto o = orphans().find(w);
        if (o != orphans().end()) {
            WNDPROC previous = o->second;
            if (message == WM_NCDESTROY) orphans().erase(o);
            return CallWindowProc(previous, w, message, wParam, lParam);
        }
        // Detached by another thread after the message was sent here and before the lock was free: the
        // message goes on to the procedure the window has now (a key typed meanwhile is not lost).
        static thread_local HWND forwarding = 0;
        auto now = reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC));
        // If the window's procedure is this one again, or this thread is already forwarding for
        // the window, the message is dropped with 0 rather than recursing without end.
        if (now == &EditSubclassProc || forwarding == w) return 0;
        HWND outer = std::exchange(forwarding, w);
        LRESULT result = CallWindowProc(now, w, message, wParam, lParam);
        forwarding = outer;
        return result;
    }
    EnterLibrary();
    // Stays valid (retired at worst) until LeaveLibrary below.
    EditAttachment* const mine = a;
    // Counts nested messages for this window, since the previous procedure may send it more;
    // follow-up work waits until the count is back to 0.
    ++a->depth;
    LRESULT result = 0;
    // A line-change notice records the line in the change range and empties the caches; it is not
    // passed on, and its result is 0.
    if (message == kLineChanged) {
        a->changeSeen = 1;
        EmptyLineCache(*a);
        s->cachedWindow = 0;
        auto line = static_cast<std::int32_t>(lParam);
        a->changeLow = std::min(a->changeLow, line);
        a->changeHigh = std::max(a->changeHigh, line);
    } else if (isInputMessage(message)) {
        EmptyLineCache(*a);
        s->cachedWindow = 0;
        // The typing check replaces the normal handling of the input; while it runs, nested input
        // goes straight to the previous procedure. The flag is cleared through mine.
        if (a->immediate && !a->typingCheckRunning) {
            a->typingCheckRunning = 1;
            result = TypingCheck(*s, *a, message, wParam, lParam);
            mine->typingCheckRunning = 0;
        } else {
            result = CallWindowProc(a->previousProc, w, message, wParam, lParam);
        }
    } else if (message == WM_DESTROY) {
        // Saved first, since the procedure is taken out before the destroy message is passed on.
        WNDPROC previous = a->previousProc;
        restoreProcedure(*a);
        result = CallWindowProc(previous, w, message, wParam, lParam);
        // A window not retired during the call is retired now. The return skips the depth
        // bookkeeping, which a retired attachment no longer needs.
        if (!mine->retired) retire(*s, w);
        UnlockLibraryState();
        LeaveLibrary();
        return result;
    } else {
        result = CallWindowProc(a->previousProc, w, message, wParam, lParam);
    }
    a = mine;
    // Only when the outermost message has ended and no operation runs: the changed lines are
    // hyphenated when the option is on. operationRunning refuses requests made meanwhile.
    if (!a->retired && --a->depth == 0 && !a->operationRunning) {
        if ((s->options & kOptionAutoSplit) && a->changeHigh >= a->changeLow && a->changeLow != 0x7FFFFFFF) {
            a->operationRunning = 1;
            AutoHyphenation(*s, *a, a->changeLow, a->changeHigh);
            a->operationRunning = 0;
        }
        // The range is reset after each outermost message, whether it was hyphenated or not.
        a->changeLow = 0x7FFFFFFF;
        a->changeHigh = -1;
    }
    UnlockLibraryState();
    LeaveLibrary();
    return result;
}

void DetachAll(LibraryState& s) {
    while (s.attachments) {
        EditAttachment* a = attachmentAt(s.attachments);
        if (!a) {
            s.attachments = 0;
            break;
        }
        // Each detach removes the head, so the loop ends once the list is empty; a head that
        // cannot be locked clears the list.
        detach(s, *a);
    }
}

void FreeRetiredAttachments() {
    std::vector<HGLOBAL> retired;
    // Takes the whole list at once, so the global vector is empty before any block is freed; each
    // line cache is emptied before its block.
    retired.swap(retiredAttachments());
    for (HGLOBAL h : retired) {
        if (EditAttachment* a = attachmentAt(h)) EmptyLineCache(*a);
        FreeBlock(h);
    }
}

// A block that cannot be locked ends the walk.
void SetImmediateAll(LibraryState& s, bool on) {
    for (HGLOBAL h = s.attachments; h;) {
        EditAttachment* a = attachmentAt(h);
        if (!a) return;
        a->immediate = on ? 1 : 0;
        h = a->next;
    }
}

void UpdateThreadWindows(HWND window) {
    HWND w = window ? window : GetActiveWindow();
    if (!w) return;
    DWORD thread = GetWindowThreadProcessId(w, nullptr);
    if (!thread) return;
    // Paints each top-level window of the thread that owns the window given, or the active one.
    // The callback always returns true, so the enumeration runs through.
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM) {
            UpdateWindow(h);
            return true;
        },
        0);
}

} // namespace wortex
