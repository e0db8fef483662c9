/*
 * Compiles a filter expression into a tree of nodes and tests rows against it. Filter::compile()
 * hands the text to Parser, which reads one token ahead, turns field names into layout indexes and
 * converts constants to the kind of comparison they take part in, so a bad expression throws
 * DataError before a row is tested. Filter::matches() then only walks the tree. Since the nodes
 * keep indexes instead of names, it needs a layout whose fields stand where they stood at compile
 * time. The text equalities that a matching row must meet are also gathered for the filter's user.
 */
#include "filter.h"

#include "data_packet.h"
#include "messages.h"
#include "number_format.h"
#include "text_util.h"

#include <cmath>

namespace data {

namespace {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// How both sides of a comparison are read: as text, as doubles or as seconds. It is chosen once at
// compile time, so eval() need not look at constants again.
enum class Mode { Text, Number, Moment };

// For a quoted text, `text` holds the content without the outer quotes and with doubled quotes
// already reduced to one. `position` is the offset where the token starts, for error messages.
struct Token {
    enum Kind { End, Name, Text, Number, Operator, Open, Close, And, Or, Not } kind = End;
    std::string text;
    std::size_t position = 0;
};

// Plain ASCII ranges, independent of the locale; an accented letter is not part of a name.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool sameWord(std::string_view a, std::string_view b) { return text_util::equalsIgnoringCase(a, b); }

// `order` is a three-way result: comparing 3 with 5 gives -1, so Ne, Lt and Le hold.
bool holds(Op op, int order)
{
    switch (op) {
    case Op::Eq: return order == 0;
    case Op::Ne: return order != 0;
    case Op::Lt: return order < 0;
    case Op::Le: return order <= 0;
    case Op::Gt: return order > 0;
    case Op::Ge: return order >= 0;
    }
    return false;
}

int compareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Trailing blanks do not count, so 'AB' equals 'AB  ', while case does.
int compareTexts(std::string_view a, std::string_view b)
{
    const int c = text_util::withoutTrailingBlanks(a).compare(text_util::withoutTrailingBlanks(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// One struct serves every kind of node, and `kind` tells which members have a meaning: And and Or
// use both children, Not only `left`, Const only `constant`, and Compare the members from `op`
// down.
struct Filter::Node {
    enum Kind { And, Or, Not, Compare, Const } kind = Const;
    std::unique_ptr<Node> left, right;
    bool constant = true;  // Const

    // Compare: a field against a constant or another field.
    Op op = Op::Eq;
    Mode mode = Mode::Text;
    std::size_t field = 0;
    bool againstField = false;
    std::size_t otherField = 0;
    bool constantIsEmpty = false;  // '' against a number or date field: a test for null
    std::string text;              // text mode constant, without trailing blanks
    double number = 0;             // number mode constant
    std::int64_t seconds = 0;      // moment mode constant

    bool eval(const Row& row, const RowLayout& layout) const;
};

namespace {

// A cell read for a comparison; `present` false for a null number or date, or text that is not a number.
struct Reading {
    bool present = false;
    double number = 0;
    std::int64_t seconds = 0;
    std::string_view text;
};

Reading read(const Row& row, const RowLayout& layout, std::size_t field, Mode mode)
{
    Reading r;
    const FieldType type = layout.field(field).type;
    if (mode == Mode::Text) {
        // In text mode a null cell is present and reads as empty text, so it equals ''.
        r.present = true;
        if (!row.isNull(layout, field))
            r.text = row.text(layout, field);
        return r;
    }
    if (row.isNull(layout, field))
        return r;
    if (mode == Mode::Number) {
        if (type == FieldType::Float || type == FieldType::Integer) {
            r.number = row.real(layout, field);
            // A text cell compared with a number is parsed here; one that does not parse stays
            // absent, and eval() treats it like a null.
            r.present = true;
        } else if (auto n = parseNumber(row.text(layout, field))) {
            r.number = *n;
            r.present = true;
        }
        return r;
    }
    r.seconds = row.dateTime(layout, field).seconds;
    r.present = true;
    return r;
}

}  // namespace

bool Filter::Node::eval(const Row& row, const RowLayout& layout) const
{
    switch (kind) {
    case And: return left->eval(row, layout) && right->eval(row, layout);
    case Or: return left->eval(row, layout) || right->eval(row, layout);
    // A plain negation, with no third state for nulls: for a null number, X < 10 is false and
    // therefore NOT X < 10 is true.
    case Not: return !left->eval(row, layout);
    case Const: return constant;
    case Compare: break;
    }
    if (constantIsEmpty) {
        const bool isNull = row.isNull(layout, field);
        // Only = and <> make sense as a null test; the ordering operators give false for null and
        // filled cells alike.
        return op == Op::Eq ? isNull : (op == Op::Ne ? !isNull : false);
    }
    const Reading a = read(row, layout, field, mode);
    if (mode == Mode::Text) {
        const std::string_view b = againstField ? read(row, layout, otherField, mode).text : std::string_view(text);
        return holds(op, compareTexts(a.text, b));
    }
    Reading b;
    if (againstField) {
        b = read(row, layout, otherField, mode);
    } else {
        b.present = true;
        b.number = number;
        b.seconds = seconds;
    }
    // With an absent side there is nothing to order. If one side is absent only <> holds; if both
    // are, only = does, and <= and >= stay false. A null cell thus passes X <> 10 but not X < 10.
    if (!a.present || !b.present)
        return op == Op::Ne ? a.present != b.present : (op == Op::Eq && !a.present && !b.present);
    const int order = mode == Mode::Number ? compareNumbers(a.number, b.number)
                                           : (a.seconds < b.seconds ? -1 : (a.seconds > b.seconds ? 1 : 0));
    return holds(op, order);
}

namespace {

// Recursive descent with one method per precedence level: parseOr() calls parseAnd(), which calls
// parseNot(), which reaches parseComparison(). `token_` is the next unused token, and each of
// these methods leaves it on the first token it did not consume. The text and the layout are only
// referred to, so both must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const RowLayout& layout) : text_(text), layout_(layout) { advance(); }

    std::unique_ptr<Filter::Node> parseAll()
    {
        auto node = parseOr();
        // A complete condition may be followed by leftovers: in A = 1 B = 2 parsing stops at B,
        // which is an error and must not be dropped silently.
        if (token_.kind != Token::End)
            fail(token_.position, "texto inesperado '" + token_.text + "'");
        return node;
    }

private:
    // A constant stays text at this stage, because how it must be read depends on the other
    // operand, which may come later.
    struct Operand {
        bool isField = false;
        std::size_t field = 0;
        bool isNumber = false;
        std::string text;  // the constant as written (number text with its decimal sign)
        std::size_t position = 0;
    };

    [[noreturn]] void fail(std::size_t position, std::string_view problem) const
    {
        throw DataError(messages::badFilter(text_, position, problem));
    }

    void advance()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
        token_ = Token{};
        // Set before the end check, so that an error about missing input points at the end of the
        // text.
        token_.position = pos_;
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        if (isNameStart(c)) {
            std::size_t end = pos_;
            while (end < text_.size() && (isNameStart(text_[end]) || isDigit(text_[end])))
                ++end;
            token_.text = std::string(text_.substr(pos_, end - pos_));
            pos_ = end;
            // Keywords are recognised in either case and take precedence over names, so a field
            // called And cannot be used in a filter.
            token_.kind = sameWord(token_.text, "AND")  ? Token::And
                          : sameWord(token_.text, "OR") ? Token::Or
                          : sameWord(token_.text, "NOT") ? Token::Not
                                                          : Token::Name;
            return;
        }
        if (c == '\'') {
            std::string value;
            std::size_t i = pos_ + 1;
            while (true) {
                if (i >= text_.size())
                    fail(pos_, "texto sem aspa de fechamento");
                if (text_[i] == '\'') {
                    // Two quotes in a row stand for one in the text: 'it''s' gives it's. A quote
                    // not followed by another closes the text.
                    if (i + 1 < text_.size() && text_[i + 1] == '\'') {
                        value.push_back('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                value.push_back(text_[i++]);
            }
            token_.kind = Token::Text;
            token_.text = std::move(value);
            pos_ = i + 1;
            return;
        }
        // A sign or decimal separator starts a number only when a digit follows: -5 and ,5 are
        // accepted, -.5 is not.
        if (isDigit(c) || ((c == '-' || c == '.' || c == ',') && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1]))) {
            std::size_t end = pos_ + 1;
            // A number has at most one separator, and a leading one already uses it up.
            bool separator = c == '.' || c == ',';
            while (end < text_.size()) {
                const char d = text_[end];
                if (isDigit(d)) {
                    ++end;
                } else if ((d == '.' || d == ',') && !separator && end + 1 < text_.size() && isDigit(text_[end + 1])) {
                    separator = true;
                    ++end;
                } else {
                    break;
                }
            }
            // Catches what the scan could not take, so that it is not read as a new token: 10.,
            // 12abc and 1.234,5 fail here. The last is accepted only in quotes.
            if (end < text_.size() && (isNameStart(text_[end]) || text_[end] == '.' || text_[end] == ','))
                fail(end, "número malformado");
            token_.kind = Token::Number;
            token_.text = std::string(text_.substr(pos_, end - pos_));
            pos_ = end;
            return;
        }
        if (c == '(' || c == ')') {
            token_.kind = c == '(' ? Token::Open : Token::Close;
            token_.text = std::string(1, c);
            ++pos_;
            return;
        }
        if (c == '=' || c == '<' || c == '>') {
            std::size_t end = pos_ + 1;
            // Takes the longest operator, giving =, <, >, <>, <= or >=; readOp() relies on there
            // being no others.
            if (end < text_.size() && ((c == '<' && (text_[end] == '>' || text_[end] == '=')) || (c == '>' && text_[end] == '=')))
                ++end;
            token_.kind = Token::Operator;
            token_.text = std::string(text_.substr(pos_, end - pos_));
            pos_ = end;
            return;
        }
        fail(pos_, std::string("caractere inesperado '") + c + "'");
    }

    std::unique_ptr<Filter::Node> join(Filter::Node::Kind kind, std::unique_ptr<Filter::Node> a, std::unique_ptr<Filter::Node> b)
    {
        auto node = std::make_unique<Filter::Node>();
        node->kind = kind;
        node->left = std::move(a);
        node->right = std::move(b);
        return node;
    }

    std::unique_ptr<Filter::Node> parseOr()
    {
        // The loop groups from the left: A OR B OR C becomes (A OR B) OR C, and eval() tests them
        // in written order, stopping at the first that holds.
        auto node = parseAnd();
        while (token_.kind == Token::Or) {
            advance();
            node = join(Filter::Node::Or, std::move(node), parseAnd());
        }
        return node;
    }

    std::unique_ptr<Filter::Node> parseAnd()
    {
        // Operands come from parseNot() and this method is itself the operand of parseOr(), which
        // makes AND bind tighter: A = 1 OR B = 2 AND C = 3 means A = 1 OR (B = 2 AND C = 3).
        auto node = parseNot();
        while (token_.kind == Token::And) {
            advance();
            node = join(Filter::Node::And, std::move(node), parseNot());
        }
        return node;
    }

    std::unique_ptr<Filter::Node> parseNot()
    {
        if (token_.kind == Token::Not) {
            advance();
            auto node = std::make_unique<Filter::Node>();
            node->kind = Filter::Node::Not;
            // Recursing here, and not into parseOr(), limits NOT to what directly follows: NOT A =
            // 1 AND B = 2 negates only the first comparison. NOT NOT is accepted as well.
            node->left = parseNot();
            return node;
        }
        // Parentheses enclose whole conditions, not operands: (A) = 1 fails because a comparison
        // operator is expected after A.
        if (token_.kind == Token::Open) {
            advance();
            auto node = parseOr();
            if (token_.kind != Token::Close)
                fail(token_.position, "esperado ')'");
            advance();
            return node;
        }
        return parseComparison();
    }

    Operand parseOperand()
    {
        Operand operand;
        // Kept before advancing, so that a conversion error found later can still point at this
        // operand.
        operand.position = token_.position;
        switch (token_.kind) {
        case Token::Name: {
            const int index = layout_.indexOf(token_.text);
            if (index < 0)
                fail(token_.position, "campo '" + token_.text + "' desconhecido");
            operand.isField = true;
            operand.field = static_cast<std::size_t>(index);
            break;
        }
        case Token::Text: operand.text = token_.text; break;
        case Token::Number:
            operand.isNumber = true;
            operand.text = token_.text;
            break;
        default: fail(token_.position, "esperado um campo ou um valor");
        }
        advance();
        return operand;
    }

    static Op readOp(std::string_view s)
    {
        if (s == "=")
            return Op::Eq;
        if (s == "<>")
            return Op::Ne;
        if (s == "<")
            return Op::Lt;
        if (s == "<=")
            return Op::Le;
        if (s == ">")
            return Op::Gt;
        // The only operator text left is ">=".
        return Op::Ge;
    }

    // The operator to use once the operands are swapped: 10 < X becomes X > 10. Equality and
    // inequality read the same from both sides.
    static Op mirrored(Op op)
    {
        switch (op) {
        case Op::Lt: return Op::Gt;
        case Op::Le: return Op::Ge;
        case Op::Gt: return Op::Lt;
        case Op::Ge: return Op::Le;
        default: return op;
        }
    }

    static Mode modeOf(FieldType type)
    {
        switch (type) {
        case FieldType::Float:
        case FieldType::Integer: return Mode::Number;
        case FieldType::Date:
        case FieldType::DateTime: return Mode::Moment;
        default: return Mode::Text;
        }
    }

    // A number written in the filter has one decimal sign, point or comma ("10,5", "10.5");
    // a quoted text is read the way users type numbers ("1.234,5").
    double numberOf(const Operand& o) const
    {
        // An unquoted number may use a comma: "10,5" becomes "10.5" for the plain reader. If that
        // reader refuses it, the original text goes through parseNumber() like a quoted one.
        if (o.isNumber) {
            std::string plain = o.text;
            for (char& c : plain)
                if (c == ',')
                    c = '.';
            if (auto n = text_util::readPlainNumber(plain))
                return *n;
        }
        auto n = parseNumber(o.text);
        if (!n)
            fail(o.position, "'" + o.text + "' não é um valor numérico válido");
        return *n;
    }

    std::unique_ptr<Filter::Node> parseComparison()
    {
        Operand a = parseOperand();
        if (token_.kind != Token::Operator)
            fail(token_.position, "esperado um operador de comparação");
        Op op = readOp(token_.text);
        advance();
        Operand b = parseOperand();

        auto node = std::make_unique<Filter::Node>();
        if (!a.isField && !b.isField) {
            // Two constants: decided once, here.
            node->kind = Filter::Node::Const;
            // One unquoted number makes the comparison numeric: '10' = 10 holds, while 'abc' = 10
            // is an error. Two quoted texts compare as text.
            if (a.isNumber || b.isNumber)
                node->constant = holds(op, compareNumbers(numberOf(a), numberOf(b)));
            else
                node->constant = holds(op, compareTexts(a.text, b.text));
            return node;
        }
        // The node wants its field on the left, so a leading constant trades places with it and
        // the operator is turned round to match.
        if (!a.isField) {
            std::swap(a, b);
            op = mirrored(op);
        }
        node->kind = Filter::Node::Compare;
        node->op = op;
        node->field = a.field;
        const FieldType type = layout_.field(a.field).type;
        if (b.isField) {
            node->againstField = true;
            node->otherField = b.field;
            const Mode ma = modeOf(type), mb = modeOf(layout_.field(b.field).type);
            // Float and Integer share a mode, as do Date and DateTime; fields whose modes differ
            // are compared as text.
            node->mode = ma == mb ? ma : Mode::Text;
            return node;
        }
        // An unquoted number decides the mode even against a text field, whose cells read() then
        // parses; a quoted constant follows the field's type.
        node->mode = b.isNumber ? Mode::Number : modeOf(type);
        switch (node->mode) {
        case Mode::Text: node->text = std::string(text_util::withoutTrailingBlanks(b.text)); break;
        case Mode::Number:
            // A blank quoted text is no number, so it becomes a null test instead of a conversion
            // error. The moment case below does the same.
            if (!b.isNumber && text_util::trimmed(b.text).empty())
                node->constantIsEmpty = true;
            else
                node->number = numberOf(b);
            break;
        case Mode::Moment: {
            if (text_util::trimmed(b.text).empty()) {
                node->constantIsEmpty = true;
                break;
            }
            std::optional<DateTime> moment;
            try {
                // A copy of the definition with its type changed, so that the constant is
                // converted as a date and time even for a plain Date field.
                FieldDef asMoment = layout_.field(a.field);
                asMoment.type = FieldType::DateTime;
                moment = convertToField(asMoment, Value(b.text)).toDateTime();
            } catch (const DataError&) {
                // Replaces the conversion's own error with one that shows the filter text and the
                // position of the constant.
                fail(b.position, "'" + b.text + "' não é uma data válida");
            }
            node->seconds = moment->seconds;
            // Against a Date field the time of day is dropped by counting whole days: day 2 at any
            // hour gives 2 * 86400 = 172800 seconds.
            if (type == FieldType::Date)
                node->seconds = std::int64_t{moment->date().days} * 86400;
            break;
        }
        }
        return node;
    }

    std::string_view text_;
    const RowLayout& layout_;
    std::size_t pos_ = 0;
    Token token_;
};

// Gathers comparisons that a matching row cannot fail, so it descends through And only; under Or
// or Not an equality need not hold. A = 'x' AND (B = 'y' OR C = 'z') yields just A. Numeric and
// date equalities and those between two fields are left out, and the texts come without trailing
// blanks.
void collectEqualities(const Filter::Node& node, std::vector<Filter::Equality>& out)
{
    if (node.kind == Filter::Node::And) {
        collectEqualities(*node.left, out);
        collectEqualities(*node.right, out);
    } else if (node.kind == Filter::Node::Compare && node.op == Op::Eq && node.mode == Mode::Text && !node.againstField) {
        out.push_back({node.field, Value(node.text)});
    }
}

}  // namespace

// The counterpart of the quoted-text scan in Parser::advance(): it's becomes 'it''s', which reads
// back as the same text. Use it when building a filter from a value that may contain quotes.
std::string quotedFilterText(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

// These are defaulted here, after Node is defined, because destroying the tree requires the
// complete type.
Filter::Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;
Filter::~Filter() = default;

Filter Filter::compile(std::string_view text, const RowLayout& layout)
{
    Filter filter;
    // A blank expression leaves the filter without a root, which matches() takes as accepting
    // every row.
    if (text_util::trimmed(text).empty())
        return filter;
    Parser parser(text, layout);
    filter.root_ = parser.parseAll();
    // Runs after parseAll() has succeeded, so the tree is complete and its And nodes have both
    // children.
    collectEqualities(*filter.root_, filter.equalities_);
    return filter;
}

bool Filter::matches(const Row& row, const RowLayout& layout) const { return !root_ || root_->eval(row, layout); }

}  // namespace data
