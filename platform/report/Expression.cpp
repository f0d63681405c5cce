/*
 * Parses a report formula into a tree of Nodes and evaluates that tree against an
 * AuswertungsKontext. Zerlege turns the text into tokens that always end in an End or a Bad token.
 * The recursive-descent Parser then builds the tree, bounding both its own recursion (Ebene) and
 * the tree's depth (Kind) by MaxFormelTiefe. Every fault is thrown as ParseAbbruch and caught in
 * Expression::Parse, which keeps no root and reports a position and a text. Eval walks the tree
 * through Werte, which keeps a per-thread depth count and asks the context for fields, other
 * formulas, Sum and formats. Namen and Summen walk the same tree to list its references and its
 * Sum calls.
 */
#include "platform/report/Expression.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace velu::report {

// Node kinds. Num, Str, Bool, Field and Formula are leaves. Neg and Not have one child, and the
// binary operators have two. In holds the tested value and then the list items, If holds
// condition, then and else, and Call holds the arguments with the function name in text.
enum class Op {
    Num,
    Str,
    Bool,
    Field,
    Formula,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    In,
    If,
    Call
};

struct Node {
    Op op;
    // 1-based character position of the node's token, used in every parse and evaluation error.
    int pos = 0;
    double num = 0;
    bool wahr = false;
    QString text; // text literal, formula or function name, field alias
    // Column part of a {table.field} reference; text holds the part before the dot.
    QString feld;
    std::vector<std::unique_ptr<Node>> kids;
    int tiefe = 1; // levels of the tree below and with this node
};

namespace {

using NodePtr = std::unique_ptr<Node>;

NodePtr Make(Op op, int pos) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->pos = pos;
    return n;
}

// Thrown by the lexer and the parser with a 1-based position; caught in Zerlege and in
// Expression::Parse.
struct ParseAbbruch {
    int pos;
    QString text;
};

QString ZuTief() {
    return QStringLiteral("Die Formel ist zu tief verschachtelt (mehr als %1 Ebenen)").arg(MaxFormelTiefe);
}

// Bad carries the lexer's message in text and is always the last token.
enum class Tok { End, Num, Str, Field, Formula, Ident, Sym, Bad };

struct Token {
    Tok art = Tok::End;
    int pos = 1;
    QString text; // symbol, identifier, literal text; field alias
    QString feld;
    double num = 0;
};

void Zerlege_(const QString& s, int& i, int n, std::vector<Token>& out);

// The digit branch of Zerlege_ is tested first, so a name can contain a digit but not start with
// one: "a1" is one Ident, while "1a" is Num 1 followed by Ident "a".
bool IstNamensZeichen(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A character that starts no token ends the list with a Bad token; the parser reports it only when it gets
// there, so the first fault of the formula is the one reported.
std::vector<Token> Zerlege(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    try {
        Zerlege_(s, i, n, out);
    } catch (const ParseAbbruch& a) {
        Token t;
        t.art = Tok::Bad;
        t.pos = a.pos;
        t.text = a.text;
        out.push_back(t);
        return out;
    }
    // End sits one past the last character, so "Unerwartet: Ende der Formel" points just behind
    // the text.
    Token ende;
    ende.pos = n + 1;
    out.push_back(ende);
    return out;
}

void Zerlege_(const QString& s, int& i, int n, std::vector<Token>& out) {
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i + 1;
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            t.art = Tok::Num;
            t.num = s.mid(i, j - i).toDouble();
            i = j;
        } else if (c == QLatin1Char('\'')) {
            int j = i + 1;
            QString text;
            for (;;) {
                if (j >= n) throw ParseAbbruch{t.pos, QStringLiteral("Text ohne schließendes Hochkomma")};
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                text += s[j++];
            }
            t.art = Tok::Str;
            t.text = text;
            i = j;
        } else if (c == QLatin1Char('{')) {
            const int zu = s.indexOf(QLatin1Char('}'), i);
            if (zu < 0) throw ParseAbbruch{t.pos, QStringLiteral("Feldname ohne schließende Klammer")};
            const QString innen = s.mid(i + 1, zu - i - 1).trimmed();
            if (innen.startsWith(QLatin1Char('@'))) {
                t.art = Tok::Formula;
                t.text = innen.mid(1).trimmed();
                if (t.text.isEmpty()) throw ParseAbbruch{t.pos, QStringLiteral("Formelname fehlt")};
            } else {
                const int punkt = innen.indexOf(QLatin1Char('.'));
                if (punkt <= 0 || punkt == innen.size() - 1)
                    throw ParseAbbruch{t.pos, QStringLiteral("Feldname ohne Tabelle: ") + innen};
                t.art = Tok::Field;
                t.text = innen.left(punkt).trimmed();
                t.feld = innen.mid(punkt + 1).trimmed();
            }
            i = zu + 1;
        } else if (IstNamensZeichen(c)) {
            int j = i;
            while (j < n && IstNamensZeichen(s[j]))
                ++j;
            t.art = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            // Two-character operators are tried first, so "<=" becomes one symbol rather than '<'
            // followed by '='.
            static const QStringList zwei = {QStringLiteral("<="), QStringLiteral(">="),
                                             QStringLiteral("<>")};
            const QString paar = s.mid(i, 2);
            t.art = Tok::Sym;
            if (zwei.contains(paar)) {
                t.text = paar;
                i += 2;
            } else if (QStringLiteral("+-*/&=<>()[],").contains(c)) {
                t.text = c;
                ++i;
            } else {
                throw ParseAbbruch{t.pos, QStringLiteral("Unerwartetes Zeichen '") + c + QLatin1Char('\'')};
            }
        }
        out.push_back(std::move(t));
    }
}

// Precedence from loosest to tightest: if, or, and, not, one comparison or in, &, + and -, * and
// /, sign, then a single value. Akt() stays in range because no step ever advances past the final
// End or Bad token.
class Parser {
public:
    explicit Parser(std::vector<Token> t) : t_(std::move(t)) {}

    // The whole token list must be used, so "1 2" fails with "Unerwartet: 2".
    NodePtr Ganz() {
        NodePtr n = Ausdruck();
        if (Akt().art != Tok::End) Abbruch(QStringLiteral("Unerwartet: ") + Beschreibe());
        return n;
    }

private:
    const Token& Akt() const { return t_[i_]; }
    // At a Bad token its own reason counts.
    [[noreturn]] void Abbruch(const QString& text) const {
        throw ParseAbbruch{Akt().pos, Akt().art == Tok::Bad ? Akt().text : text};
    }
    QString Beschreibe() const {
        const Token& t = Akt();
        if (t.art == Tok::End) return QStringLiteral("Ende der Formel");
        if (t.art == Tok::Str) return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        if (t.art == Tok::Num) return QString::number(t.num);
        return t.text;
    }
    // Symbols match exactly, while words match without regard to case, so "IF", "If" and
    // "sum(...)" are all accepted.
    bool IstSym(const char* s) const { return Akt().art == Tok::Sym && Akt().text == QLatin1String(s); }
    bool IstWort(const char* s) const {
        return Akt().art == Tok::Ident && Akt().text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    // wort picks a keyword test over a symbol test; the cursor moves only on a match.
    void Erwarte(const char* s, bool wort = false) {
        if (wort ? !IstWort(s) : !IstSym(s))
            Abbruch(QStringLiteral("'%1' erwartet statt %2").arg(QLatin1String(s), Beschreibe()));
        ++i_;
    }

    // Each entry counts as one level through Ebene. "if" takes three full expressions, so "if a
    // then b else c + 1" puts "c + 1" into the else branch. An "if" after an operator needs
    // brackets: in "1 + if ..." Einfach reads "if" as an unknown name.
    NodePtr Ausdruck() {
        Ebene ebene(*this);
        if (IstWort("if")) {
            auto n = Make(Op::If, Akt().pos);
            ++i_;
            Kind(*n, Ausdruck());
            Erwarte("then", true);
            Kind(*n, Ausdruck());
            Erwarte("else", true);
            Kind(*n, Ausdruck());
            return n;
        }
        return Oder();
    }
    // Loops feed the tree built so far in as the left side, so 8-2-1 becomes Sub(Sub(8,2),1) = 5.
    NodePtr Binaer(NodePtr links, Op op, int pos, NodePtr rechts) {
        auto n = Make(op, pos);
        Kind(*n, std::move(links));
        Kind(*n, std::move(rechts));
        return n;
    }
    // A chain such as 1+1+...+1 is parsed by a loop but still makes a deep tree, which evaluation walks
    // recursively: the tree's depth is bounded as the parser's own.
    static void Kind(Node& n, NodePtr k) {
        // A leaf has depth 1 and an Add of two leaves has 2, so a chain of n additions reaches
        // n+1. The error is reported at the parent's position.
        n.tiefe = std::max(n.tiefe, k->tiefe + 1);
        if (n.tiefe > MaxFormelTiefe) throw ParseAbbruch{n.pos, ZuTief()};
        n.kids.push_back(std::move(k));
    }
    // Bounds the parser's recursion: brackets, "if", "not" and signs nested deeper than any report needs
    // are refused before the stack runs out.
    struct Ebene {
        Parser& p;
        explicit Ebene(Parser& parser) : p(parser) {
            if (++p.ebenen_ > MaxFormelTiefe) {
                --p.ebenen_;
                throw ParseAbbruch{p.Akt().pos, ZuTief()};
            }
        }
        ~Ebene() { --p.ebenen_; }
        Ebene(const Ebene&) = delete;
        Ebene& operator=(const Ebene&) = delete;
    };
    // "or" binds more loosely than "and": "a or b and c" becomes Or(a, And(b,c)).
    NodePtr Oder() {
        NodePtr l = Und();
        while (IstWort("or")) {
            const int p = Akt().pos;
            ++i_;
            l = Binaer(std::move(l), Op::Or, p, Und());
        }
        return l;
    }
    NodePtr Und() {
        NodePtr l = Nicht();
        while (IstWort("and")) {
            const int p = Akt().pos;
            ++i_;
            l = Binaer(std::move(l), Op::And, p, Nicht());
        }
        return l;
    }
    // "not" covers a whole comparison: "not a = b" becomes Not(Eq(a,b)). Each repeated "not"
    // recurses and counts one level.
    NodePtr Nicht() {
        if (IstWort("not")) {
            Ebene ebene(*this);
            auto n = Make(Op::Not, Akt().pos);
            ++i_;
            Kind(*n, Nicht());
            return n;
        }
        return Vergleich();
    }
    // Takes at most one comparison, so "1 < 2 < 3" stops after 1 < 2 and Ganz fails with
    // "Unerwartet: <". Because the lexer already joined "<=" and ">=", the order of the table
    // entries does not matter.
    NodePtr Vergleich() {
        NodePtr l = Verkettung();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
        for (const auto& [s, op] : ops) {
            if (IstSym(s)) {
                const int p = Akt().pos;
                ++i_;
                return Binaer(std::move(l), op, p, Verkettung());
            }
        }
        // "x in [a, b]" puts x first and the items after it. Each item is a full expression, and
        // an empty "[]" is allowed.
        if (IstWort("in")) {
            auto n = Make(Op::In, Akt().pos);
            ++i_;
            Kind(*n, std::move(l));
            Erwarte("[");
            if (!IstSym("]")) {
                Kind(*n, Ausdruck());
                while (IstSym(",")) {
                    ++i_;
                    Kind(*n, Ausdruck());
                }
            }
            Erwarte("]");
            return n;
        }
        return l;
    }
    // & binds more loosely than + and -: "'n=' & 1 + 2" becomes Concat('n=', Add(1,2)).
    NodePtr Verkettung() {
        NodePtr l = Summe();
        while (IstSym("&")) {
            const int p = Akt().pos;
            ++i_;
            l = Binaer(std::move(l), Op::Concat, p, Summe());
        }
        return l;
    }
    NodePtr Summe() {
        NodePtr l = Produkt();
        while (IstSym("+") || IstSym("-")) {
            const Op op = IstSym("+") ? Op::Add : Op::Sub;
            const int p = Akt().pos;
            ++i_;
            l = Binaer(std::move(l), op, p, Produkt());
        }
        return l;
    }
    NodePtr Produkt() {
        NodePtr l = Vorzeichen();
        while (IstSym("*") || IstSym("/")) {
            const Op op = IstSym("*") ? Op::Mul : Op::Div;
            const int p = Akt().pos;
            ++i_;
            l = Binaer(std::move(l), op, p, Vorzeichen());
        }
        return l;
    }
    // A unary plus is dropped and a minus becomes Neg. "--3" gives Neg(Neg(3)), and "-2*3" is
    // Mul(Neg(2),3) because signs bind more tightly than *.
    NodePtr Vorzeichen() {
        if (IstSym("-") || IstSym("+")) {
            Ebene ebene(*this);
            if (IstSym("+")) {
                ++i_;
                return Vorzeichen();
            }
            auto n = Make(Op::Neg, Akt().pos);
            ++i_;
            Kind(*n, Vorzeichen());
            return n;
        }
        return Einfach();
    }
    NodePtr Einfach() {
        const Token& t = Akt();
        switch (t.art) {
        case Tok::Num: {
            auto n = Make(Op::Num, t.pos);
            n->num = t.num;
            ++i_;
            return n;
        }
        case Tok::Str: {
            auto n = Make(Op::Str, t.pos);
            n->text = t.text;
            ++i_;
            return n;
        }
        case Tok::Field: {
            auto n = Make(Op::Field, t.pos);
            n->text = t.text;
            n->feld = t.feld;
            ++i_;
            return n;
        }
        case Tok::Formula: {
            auto n = Make(Op::Formula, t.pos);
            n->text = t.text;
            ++i_;
            return n;
        }
        case Tok::Sym:
            if (IstSym("(")) {
                ++i_;
                NodePtr n = Ausdruck();
                Erwarte(")");
                return n;
            }
            break;
        case Tok::Ident: {
            if (IstWort("true") || IstWort("false")) {
                auto n = Make(Op::Bool, t.pos);
                n->wahr = IstWort("true");
                ++i_;
                return n;
            }
            // Names match without regard to case, but the table's spelling is stored, so every
            // later test compares exactly.
            static const char* funktionen[] = {"ToText", "Trim", "IsNull", "Choose", "Sum", "RundCY"};
            for (const char* f : funktionen) {
                if (!IstWort(f)) continue;
                auto n = Make(Op::Call, t.pos);
                n->text = QString::fromLatin1(f);
                ++i_;
                Erwarte("(");
                Kind(*n, Ausdruck());
                while (IstSym(",")) {
                    ++i_;
                    Kind(*n, Ausdruck());
                }
                Erwarte(")");
                const size_t k = n->kids.size();
                // ToText and Sum take one or two arguments, Choose takes at least two, and Trim,
                // IsNull and RundCY take exactly one. At least one argument is always parsed, so
                // "Choose(2)" is refused here.
                const bool passt = n->text == QLatin1String("ToText") || n->text == QLatin1String("Sum")
                                       ? k <= 2
                                   : n->text == QLatin1String("Choose") ? k >= 2
                                                                        : k == 1;
                if (!passt)
                    throw ParseAbbruch{n->pos, QStringLiteral("Falsche Anzahl Argumente für ") + n->text};
                // IsNull accepts only a field written directly, not an expression around one.
                if (n->text == QLatin1String("IsNull") && n->kids[0]->op != Op::Field)
                    throw ParseAbbruch{n->kids[0]->pos, QStringLiteral("IsNull erwartet ein Datenbankfeld")};
                if (n->text == QLatin1String("Sum") && k == 2) {
                    const Node& g = *n->kids[1];
                    // The group must be a literal whole number from 1 to 1000. "2.0" passes
                    // because it equals its truncation. "-1" parses as Neg, not Num, and is
                    // refused.
                    if (g.op != Op::Num || g.num < 1 || g.num != std::trunc(g.num) || g.num > 1000)
                        throw ParseAbbruch{g.pos,
                                           QStringLiteral("Sum erwartet als Gruppe eine ganze Zahl ab 1")};
                }
                return n;
            }
            throw ParseAbbruch{t.pos, QStringLiteral("Unbekannter Name: ") + t.text};
        }
        case Tok::End:
        case Tok::Bad:
            break;
        }
        // Reached for End, Bad, or any symbol other than '(': "1 + )" gives "Wert erwartet statt
        // )", and at a Bad token that token's own message.
        Abbruch(QStringLiteral("Wert erwartet statt ") + Beschreibe());
    }

    std::vector<Token> t_;
    // Index of the current token in t_.
    size_t i_ = 0;
    // Current nesting counted by Ebene.
    int ebenen_ = 0;
};

// ---- evaluation ----

[[noreturn]] void Fehler(const Node& n, const QString& text) {
    throw AuswertungsFehler{n.pos, text};
}

// Amounts are int64 in units of 1/10000: 12.34567 becomes 123456.7, which nearbyint rounds to
// 123457. The negated test also refuses NaN, and 9.2e18 stays below the int64 limit.
int64_t GeldAusZahl(const Node& n, double z) {
    const double raw = std::nearbyint(z * 10000.0);
    if (!(std::fabs(raw) < 9.2e18)) Fehler(n, QStringLiteral("Betrag außerhalb des Bereichs"));
    return int64_t(raw);
}

// The compiler builtins report overflow instead of wrapping, so an out-of-range amount becomes an
// evaluation error.
int64_t GeldSumme(const Node& n, int64_t a, int64_t b, bool minus) {
    int64_t r;
    if (minus ? __builtin_sub_overflow(a, b, &r) : __builtin_add_overflow(a, b, &r))
        Fehler(n, QStringLiteral("Betrag außerhalb des Bereichs"));
    return r;
}

// Every join of texts keeps the cap, whichever operator asks for it.
RValue Verbinde(const Node& n, const QString& a, const QString& b) {
    // The error message prints the limit with German digit grouping.
    if (a.size() + b.size() > MaxTextLaenge)
        Fehler(n, QStringLiteral("Der Text ist zu lang (mehr als %1 Zeichen)")
                      .arg(QLocale(QLocale::German).toString(MaxTextLaenge)));
    return RValue::Text(a + b);
}

// ToText shows a number with its decimals; & shows a whole number without.
QString AlsText(const RValue& v, const Formate& f, int stellen = 2, bool zahlFormat = false) {
    // The "number" format is requested only for ToText on a plain Number; every other case passes
    // an empty format.
    return FormatiereWert(
        v, zahlFormat && v.kind == RValue::Kind::Number ? QStringLiteral("number") : QString(), stellen, f);
}

RValue Rechne(const Node& n, Op op, const RValue& a, const RValue& b) {
    using K = RValue::Kind;
    // Null on either side gives Null before any type check. Adding two texts joins them, so 'a' +
    // 'b' gives 'ab'; any other pair must be numeric.
    if (a.IsNull() || b.IsNull()) return {};
    if (op == Op::Add && a.kind == K::Text && b.kind == K::Text) return Verbinde(n, a.text, b.text);
    if (!a.IsNumeric() || !b.IsNumeric()) Fehler(n, QStringLiteral("Zahl erwartet"));
    // When either side is Money the number side is converted to four places and the sum is taken
    // in integers: Money 1.5 + 0.25 gives 15000 + 2500 = 17500.
    const bool geld = a.kind == K::Money || b.kind == K::Money;
    switch (op) {
    case Op::Add:
    case Op::Sub:
        if (geld) {
            const int64_t x = a.kind == K::Money ? a.geld : GeldAusZahl(n, a.zahl);
            const int64_t y = b.kind == K::Money ? b.geld : GeldAusZahl(n, b.zahl);
            return RValue::Money(GeldSumme(n, x, y, op == Op::Sub));
        }
        return RValue::Number(op == Op::Add ? a.zahl + b.zahl : a.zahl - b.zahl);
    case Op::Mul:
        // Money times Money gives a plain Number. Money times Number stays Money, rounded to four
        // places.
        if (a.kind == K::Money && b.kind == K::Money) return RValue::Number(a.AsDouble() * b.AsDouble());
        if (geld) return RValue::Money(GeldAusZahl(n, a.AsDouble() * b.AsDouble()));
        return RValue::Number(a.zahl * b.zahl);
    case Op::Div:
        // Money divided by a Number stays Money. Every other quotient, including Money divided by
        // Money, is a Number.
        if (b.AsDouble() == 0) Fehler(n, QStringLiteral("Division durch Null"));
        if (a.kind == K::Money && b.kind != K::Money)
            return RValue::Money(GeldAusZahl(n, a.AsDouble() / b.zahl));
        return RValue::Number(a.AsDouble() / b.AsDouble());
    default:
        break;
    }
    return {};
}

// <0, 0, >0; nullopt when either side is Null.
std::optional<int> Vergleiche(const Node& n, const RValue& a, const RValue& b) {
    using K = RValue::Kind;
    if (a.IsNull() || b.IsNull()) return std::nullopt;
    // Two amounts compare as integers. An amount and a number compare at four places, so 0.00001
    // equals Money 0.
    if (a.kind == K::Money && b.kind == K::Money) return a.geld < b.geld ? -1 : a.geld > b.geld ? 1 : 0;
    if (a.kind == K::Money || b.kind == K::Money) {
        if (!a.IsNumeric() || !b.IsNumeric()) Fehler(n, QStringLiteral("Werte verschiedener Art verglichen"));
        // A number meets an amount at the amount's four places.
        const int64_t x = a.kind == K::Money ? a.geld : GeldAusZahl(n, a.zahl);
        const int64_t y = b.kind == K::Money ? b.geld : GeldAusZahl(n, b.zahl);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.IsNumeric() && b.IsNumeric()) return a.zahl < b.zahl ? -1 : a.zahl > b.zahl ? 1 : 0;
    if (a.kind == K::Text && b.kind == K::Text) {
        // QString::compare is case-sensitive and compares by character code.
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.kind == K::Date && b.kind == K::Date) return a.datum < b.datum ? -1 : a.datum > b.datum ? 1 : 0;
    // false sorts before true.
    if (a.kind == K::Bool && b.kind == K::Bool) return int(a.wahr) - int(b.wahr);
    Fehler(n, QStringLiteral("Werte verschiedener Art verglichen"));
}

// Three-valued truth: nullopt for Null.
std::optional<bool> Wahrheit(const Node& n, const RValue& v) {
    if (v.IsNull()) return std::nullopt;
    if (v.kind != RValue::Kind::Bool) Fehler(n, QStringLiteral("Wahrheitswert erwartet"));
    return v.wahr;
}

RValue AusWahrheit(std::optional<bool> b) {
    return b ? RValue::Bool(*b) : RValue{};
}

// Formulas that call formulas multiply the depth of one tree: evaluation keeps its own count.
thread_local int auswertungsTiefe = 0;

RValue WerteOhneGrenze(const Node& n, AuswertungsKontext& k);

RValue Werte(const Node& n, AuswertungsKontext& k) {
    if (auswertungsTiefe >= MaxAuswertungsTiefe) Fehler(n, ZuTief());
    ++auswertungsTiefe;
    // The guard restores the count on return and on a throw, so a failed evaluation leaves no
    // count behind for the next one.
    struct Zurueck {
        ~Zurueck() { --auswertungsTiefe; }
    } zurueck;
    return WerteOhneGrenze(n, k);
}

RValue WerteOhneGrenze(const Node& n, AuswertungsKontext& k) {
    switch (n.op) {
    case Op::Num:
        return RValue::Number(n.num);
    case Op::Str:
        return RValue::Text(n.text);
    case Op::Bool:
        return RValue::Bool(n.wahr);
    case Op::Field:
        return k.Feld(n.text, n.feld, n.pos);
    case Op::Formula:
        return k.Formel(n.text, n.pos);
    case Op::Neg: {
        const RValue a = Werte(*n.kids[0], k);
        if (a.IsNull()) return a;
        // Negating through 0 - geld makes the most negative amount an error instead of an
        // overflow.
        if (a.kind == RValue::Kind::Money) return RValue::Money(GeldSumme(n, 0, a.geld, true));
        if (a.kind == RValue::Kind::Number) return RValue::Number(-a.zahl);
        Fehler(n, QStringLiteral("Zahl erwartet"));
    }
    case Op::Not: {
        // not Null stays Null.
        const auto b = Wahrheit(n, Werte(*n.kids[0], k));
        return AusWahrheit(b ? std::optional<bool>(!*b) : std::nullopt);
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
        // Both operands are evaluated before Rechne looks at either. C++ leaves open which one is
        // evaluated first.
        return Rechne(n, n.op, Werte(*n.kids[0], k), Werte(*n.kids[1], k));
    case Op::Concat: {
        const QString a = AlsText(Werte(*n.kids[0], k), k.Formats());
        const QString b = AlsText(Werte(*n.kids[1], k), k.Formats());
        return Verbinde(n, a, b);
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        // Any comparison involving Null gives Null, not false.
        const auto c = Vergleiche(n, Werte(*n.kids[0], k), Werte(*n.kids[1], k));
        if (!c) return {};
        switch (n.op) {
        case Op::Eq:
            return RValue::Bool(*c == 0);
        case Op::Ne:
            return RValue::Bool(*c != 0);
        case Op::Lt:
            return RValue::Bool(*c < 0);
        case Op::Le:
            return RValue::Bool(*c <= 0);
        case Op::Gt:
            return RValue::Bool(*c > 0);
        default:
            return RValue::Bool(*c >= 0);
        }
    }
    // Three-valued: false wins over Null, so "Null and false" is false and "Null and true" is
    // Null. The right side is skipped when the left side is false. A non-Bool side still fails
    // even when the other side is Null.
    case Op::And: {
        const auto a = Wahrheit(n, Werte(*n.kids[0], k));
        if (a && !*a) return RValue::Bool(false);
        const auto b = Wahrheit(n, Werte(*n.kids[1], k));
        if (b && !*b) return RValue::Bool(false);
        return AusWahrheit(a && b ? std::optional<bool>(true) : std::nullopt);
    }
    case Op::Or: {
        // Mirror of and: true wins over Null, and the right side is skipped when the left side is
        // true.
        const auto a = Wahrheit(n, Werte(*n.kids[0], k));
        if (a && *a) return RValue::Bool(true);
        const auto b = Wahrheit(n, Werte(*n.kids[1], k));
        if (b && *b) return RValue::Bool(true);
        return AusWahrheit(a && b ? std::optional<bool>(false) : std::nullopt);
    }
    case Op::In: {
        // Items are tried in order and the first match stops the loop. In "3 in [1, 3, 'x']", 3
        // against 1 gives 1, 3 against 3 gives 0 and the result is true, so 'x' is never
        // evaluated. Null items never match, and an item of another kind fails at that item's
        // position.
        const RValue x = Werte(*n.kids[0], k);
        if (x.IsNull()) return {};
        for (size_t i = 1; i < n.kids.size(); ++i) {
            const auto c = Vergleiche(*n.kids[i], x, Werte(*n.kids[i], k));
            if (c && *c == 0) return RValue::Bool(true);
        }
        return RValue::Bool(false);
    }
    case Op::If: {
        // A Null condition picks the else branch, the same as false.
        const auto b = Wahrheit(n, Werte(*n.kids[0], k));
        return Werte(*n.kids[b && *b ? 1 : 2], k);
    }
    case Op::Call: {
        if (n.text == QLatin1String("Sum"))
            return k.Summe(
                n.kids.size() == 2 ? int(n.kids[1]->num) : 0, [&] { return Werte(*n.kids[0], k); }, n.pos);
        // Accepts any kind and always gives a Bool, never Null.
        if (n.text == QLatin1String("IsNull")) return RValue::Bool(Werte(*n.kids[0], k).IsNull());
        const RValue a = Werte(*n.kids[0], k);
        if (n.text == QLatin1String("Trim")) {
            // Trim of Null gives empty text, not Null.
            if (a.IsNull()) return RValue::Text({});
            if (a.kind != RValue::Kind::Text) Fehler(n, QStringLiteral("Text erwartet"));
            return RValue::Text(a.text.trimmed());
        }
        // RundCY(amount): to cents as the program rounds, so a converted amount prints as a document shows it
        // and a column of them adds up to its sum.
        if (n.text == QLatin1String("RundCY")) {
            if (a.IsNull()) return {};
            if (a.kind != RValue::Kind::Money) Fehler(n, QStringLiteral("Betrag erwartet"));
            return RValue::Money(AufCent(a.geld));
        }
        if (n.text == QLatin1String("ToText")) {
            int stellen = 2;
            if (n.kids.size() == 2) {
                const RValue s = Werte(*n.kids[1], k);
                if (!s.IsNumeric()) Fehler(*n.kids[1], QStringLiteral("Zahl erwartet"));
                // The digit count is clamped to 0..10 and then truncated: ToText(x, 3.7) uses 3
                // digits and ToText(x, -1) uses 0.
                stellen = int(std::clamp(s.AsDouble(), 0.0, 10.0));
            }
            return RValue::Text(AlsText(a, k.Formats(), stellen, true));
        }
        // Choose(i, a, b, ...): the i-th choice from 1, Null outside.
        if (a.IsNull()) return {};
        if (!a.IsNumeric()) Fehler(n, QStringLiteral("Zahl erwartet"));
        // Choose(2.9, 'a', 'b', 'c') truncates to 2 and gives kids[2] = 'b'. Choose(4, ...) with
        // three choices has kids.size() 4, so it gives Null.
        const double i = std::trunc(a.AsDouble());
        if (i < 1 || i >= double(n.kids.size())) return {};
        return Werte(*n.kids[size_t(i)], k);
    }
    }
    // Reached only for an Op that the switch does not handle.
    return {};
}

// Pre-order walk. A field reports (table, field, false, pos) and a formula reports (empty, name,
// true, pos). A name is reported each time it appears, including inside both If branches whatever
// the condition.
void Besuche(const Node& n, const std::function<void(const QString&, const QString&, bool, int)>& f) {
    if (n.op == Op::Field) f(n.text, n.feld, false, n.pos);
    if (n.op == Op::Formula) f(QString(), n.text, true, n.pos);
    for (const auto& c : n.kids)
        Besuche(*c, f);
}

// tiefe counts the enclosing Sum calls: Sum(Sum(x)) reports the outer call with 0 and the inner
// one with 1.
void BesucheSummen(const Node& n, int tiefe, const std::function<void(int, int, int)>& f) {
    const bool summe = n.op == Op::Call && n.text == QLatin1String("Sum");
    if (summe) f(n.kids.size() == 2 ? int(n.kids[1]->num) : 0, n.pos, tiefe);
    for (const auto& c : n.kids)
        BesucheSummen(*c, tiefe + int(summe), f);
}

} // namespace

RValue AuswertungsKontext::Summe(int, const std::function<RValue()>&, int position) {
    // This base version refuses every Sum, at the call's position.
    throw AuswertungsFehler{position, QStringLiteral("Sum ist hier nicht möglich")};
}

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// Blank text and a failed parse both leave no root, so Eval gives Null; only a failure fills
// fehler. The text is kept either way.
Expression Expression::Parse(const QString& text, ParseFehler* fehler) {
    Expression e;
    e.text_ = text;
    if (fehler) *fehler = {};
    if (text.trimmed().isEmpty()) return e;
    try {
        e.wurzel_ = Parser(Zerlege(text)).Ganz();
    } catch (const ParseAbbruch& a) {
        e.wurzel_.reset();
        if (fehler) *fehler = {a.pos, a.text};
    }
    return e;
}

RValue Expression::Eval(AuswertungsKontext& k) const {
    if (!wurzel_) return {};
    return Werte(*wurzel_, k);
}

void Expression::Namen(const std::function<void(const QString&, const QString&, bool, int)>& f) const {
    if (wurzel_) Besuche(*wurzel_, f);
}

void Expression::Summen(const std::function<void(int gruppe, int pos, int tiefe)>& f) const {
    if (wurzel_) BesucheSummen(*wurzel_, 0, f);
}

bool IstWahr(const RValue& v) {
    // Only Bool true counts; Null, false and every other kind do not.
    return v.kind == RValue::Kind::Bool && v.wahr;
}

} // namespace velu::report
