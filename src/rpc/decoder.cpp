// Reading the shapes of the contract with either reader. Packet rows go straight into RowBuilder;
// keys may come in any order (rows that precede their fields are read again once the fields are known).
#include "rpc/codec.h"

#include "rpc/errors.h"
#include "rpc/json_reader.h"
#include "rpc/msgpack_reader.h"
#include "rpc/wire.h"

#include "data/text_util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace rpc {

namespace {

using namespace wire;

// A fixed-length field pads every cell to its size: a bound keeps a small body from growing
// into a huge packet. Database CHAR columns of the suite are far below it.
constexpr int maxFixedSize = 255;
// Largest "size" a field definition may declare, 1,048,576; fields() refuses a bigger or negative
// one before narrowing it to int. It bounds the declaration only: a text field of size 0 has no
// length check in cell().
constexpr int maxTextSize = 1 << 20;
/// Reserving follows the counts a body claims only this far; beyond, vectors grow as items arrive.
constexpr std::size_t maxReserve = std::size_t{1} << 16;
/// Arrays of variants nest: each level claims the same bytes that remain, so a level reserves
/// little and the memory taken follows what was really read.
constexpr std::size_t maxArrayReserve = 256;
/// How far the feeding of an AnswerDecoder may run ahead of its decoding thread.
constexpr std::size_t maxQueuedBytes = std::size_t{4} << 20;

// The wording for the type a cell should have had, used by wrongType(). Dates show the whole
// tagged map because a bare date string is not accepted in a date column.
std::string_view expectedName(data::FieldType type)
{
    switch (type) {
    case data::FieldType::Text:
    case data::FieldType::FixedText:
    case data::FieldType::Memo: return "texto";
    case data::FieldType::Float: return "número";
    case data::FieldType::Integer: return "inteiro";
    case data::FieldType::Date: return "{\"$date\": \"AAAA-MM-DD\"}";
    case data::FieldType::DateTime: return "{\"$datetime\": \"AAAA-MM-DDTHH:MM:SS\"}";
    }
    return {};
}

bool wholeInt64(double number)
{
    return std::isfinite(number) && number == std::trunc(number) && number >= -9.2e18 && number <= 9.2e18;
}

/// What one decoding has taken: its values against the limit, its bytes against the lease.
class Tally {
public:
    // The lease may be null, as it is for decode(), decodeAnswer() and AnswerDecoder; bytes() then
    // does nothing and only the count of values is bounded.
    Tally(std::size_t maxValues, DecodeLease* lease) : maxValues_(maxValues), lease_(lease) {}

    /// A container that says how many values follow (MessagePack): refused before they are read.
    void claim(std::size_t count) const
    {
        // Compared by subtraction because the count comes from the body and adding it to values_
        // could wrap round. The difference cannot go below zero, as values_ grows only after this
        // same check. With a limit of 100 and 90 used, a claim of 11 is refused and one of 10
        // passes.
        if (count > maxValues_ - values_)
            tooMany();
    }
    // Unlike claim(), this spends from the limit. Containers claim their count first and their
    // items are spent one at a time as they are read, so a container's items are not charged
    // twice.
    void values(std::size_t count)
    {
        claim(count);
        values_ += count;
    }
    // Running out here depends on what other calls hold at the moment, hence UnavailableError and
    // advice to try again, where too many values gives TooLargeError.
    void bytes(std::size_t count)
    {
        if (lease_ && !lease_->grow(count))
            throw UnavailableError("O servidor de aplicação está sem memória livre para ler mais chamadas agora; "
                                   "tente novamente em instantes.");
    }
    /// One value of `size` bytes.
    void value(std::size_t size)
    {
        values(1);
        bytes(size);
    }

private:
    std::size_t maxValues_;
    std::size_t values_ = 0;
    DecodeLease* lease_;

    [[noreturn]] void tooMany() const
    {
        throw TooLargeError("Dados inválidos: o corpo passa do limite de " + std::to_string(maxValues_) + " valores.");
    }
};

/// A vector's capacity runs up to twice its items: what an array item costs, about.
constexpr std::size_t arrayItemBytes = 2 * sizeof(Variant);
// Doubled for spare capacity as arrayItemBytes is. It covers the pair itself; object() adds the
// length of the key, and the value's own text is charged when variant() reads it.
constexpr std::size_t objectEntryBytes = 2 * sizeof(std::pair<std::string, Variant>);

// Turns the tokens of a reader into variants and answers by recursive descent. It is a template
// over the reader, so both encodings share the same checks. Text views from the reader may point
// into its buffer, so a method must compare, parse or copy one before it reads on.
template <class Reader>
class Decoder {
public:
    Decoder(Reader& reader, Tally& tally) : r_(reader), tally_(tally) {}

    /// A call's argument list: the items beyond maxArguments are never read.
    Array arguments(std::size_t maxArguments)
    {
        if (r_.peek() != Kind::Array)
            fail("o corpo deve ser a lista de argumentos");
        auto items = r_.openArray();
        const auto tooMany = [&] {
            fail("a chamada traz argumentos demais (no máximo " + std::to_string(maxArguments) + ")");
        };
        // A count known up front is refused at once. The check inside the loop covers a reader
        // whose hint does not tell the real number: with a maximum of 3, it fails on finding a
        // fourth item, before decoding it.
        if (r_.sizeHint(items) > maxArguments)
            tooMany();
        Array result;
        while (r_.nextItem(items)) {
            if (result.size() == maxArguments)
                tooMany();
            // Charged before the item is decoded, so a spent limit or budget stops the reading
            // before more memory is taken.
            tally_.value(arrayItemBytes);
            result.push_back(variant());
        }
        return result;
    }

    // Reads one value of whatever kind comes next. The slot of the value is charged by the
    // container that holds it, so a scalar adds nothing here and a text adds only its length.
    Variant variant()
    {
        switch (r_.peek()) {
        case Kind::Null:
            r_.readNull();
            return {};
        case Kind::Boolean:
            return r_.readBool();
        case Kind::Integer:
            return r_.readInteger();
        case Kind::Float:
            return r_.readDouble();
        case Kind::Text:
        {
            const auto text = r_.readText();
            tally_.bytes(text.size());
            return std::string(text);
        }
        case Kind::Array:
            return array();
        case Kind::Map:
            return map();
        }
        return {};
    }

    // An answer is a map with exactly one key, the result or the error. An empty map, another key
    // or a second key fails, so an answer cannot carry both.
    Answer answer()
    {
        auto map = r_.openMap();
        std::string_view key;
        if (!r_.nextKey(map, key))
            fail("resposta sem \"result\" nem \"error\"");
        Answer answer;
        if (key == resultKey)
            answer.result = variant();
        else if (key == errorKey)
            answer.error = errorMessage();
        else
            fail("resposta sem \"result\" nem \"error\"");
        if (r_.nextKey(map, key))
            fail("resposta com chaves a mais");
        return answer;
    }

private:
    Reader& r_;
    Tally& tally_;

    Array array()
    {
        auto items = r_.openArray();
        // Only checks that the claimed count could still fit; the loop spends the values. The
        // reserve below is capped apart from this, since a claim within the limit may still be far
        // more than the body holds.
        tally_.claim(r_.sizeHint(items));
        Array result;
        result.reserve(std::min(r_.sizeHint(items), maxArrayReserve));
        while (r_.nextItem(items)) {
            tally_.value(arrayItemBytes);
            result.push_back(variant());
        }
        return result;
    }

    // The first key alone decides the shape, so maps need no second pass. {"rows":[],"a":1} is
    // taken for a packet and fails on "a", while {"a":1,"rows":[]} is a plain object with two
    // entries. An unknown first key starting with '$' is refused rather than passed on as an
    // object.
    Variant map()
    {
        auto map = r_.openMap();
        tally_.claim(r_.sizeHint(map));
        std::string_view key;
        if (!r_.nextKey(map, key))
            return Object{};
        if (key == dateKey)
            return date(map);
        if (key == dateTimeKey)
            return dateTime(map);
        if (!key.empty() && key.front() == '$')
            fail("marcador desconhecido \"" + std::string(key) + "\"");
        if (key == fieldsKey || key == rowsKey || key == changesKey)
            return packetOrDelta(map, key);
        return object(map, key);
    }

    // Called with the first key already taken from the map, hence the do-while. Entries keep the
    // order of the body, and the set serves only to find repeated keys, which fail instead of one
    // value silently replacing another.
    Object object(Container& map, std::string_view firstKey)
    {
        Object result;
        std::unordered_set<std::string> seen;
        std::string_view key = firstKey;
        do {
            // Copied before the value is read, since the key's view may not outlast the next read.
            std::string name(key);
            if (!seen.insert(name).second)
                fail("chave repetida \"" + name + "\"");
            tally_.value(objectEntryBytes + name.size());
            Variant value = variant();
            result.emplace_back(std::move(name), std::move(value));
        } while (r_.nextKey(map, key));
        return result;
    }

    /// The text after a date's key; parsed before the end of its map is checked, as the view
    /// may live in the reader's buffer.
    std::string_view taggedText(std::string_view what)
    {
        if (r_.peek() != Kind::Text)
            fail(std::string(what) + " deve ser texto");
        return r_.readText();
    }

    void endOfTagged(Container& map, std::string_view what)
    {
        std::string_view key;
        if (r_.nextKey(map, key))
            fail(std::string(what) + " com chaves a mais");
    }

    // Called once the tag key has been read. The text is parsed, and quoted in any error, while
    // its view still holds; only then is the map checked for having no second key.
    data::Date date(Container& map)
    {
        const auto text = taggedText("data");
        const auto date = data::Date::parseIso(text);
        if (!date)
            fail("data inválida \"" + std::string(text) + "\"");
        endOfTagged(map, "data");
        return *date;
    }

    data::DateTime dateTime(Container& map)
    {
        const auto text = taggedText("data e hora");
        const auto moment = data::DateTime::parseIso(text);
        if (!moment)
            fail("data e hora inválida \"" + std::string(text) + "\"");
        endOfTagged(map, "data e hora");
        return *moment;
    }

    // Reads a map whose first key is one of the packet keys, and gives a packet for "rows" or a
    // delta for "changes". It needs "fields" and exactly one of the two lists, in either order;
    // any other key fails.
    Variant packetOrDelta(Container& map, std::string_view firstKey)
    {
        data::LayoutPtr layout;
        enum class Body { None, Rows, Changes } body = Body::None;
        std::size_t deferred = 0;
        bool isDeferred = false;
        std::vector<data::Row> rows;
        std::vector<data::Change> changes;
        std::string_view key = firstKey;
        do {
            if (key == fieldsKey) {
                if (layout)
                    fail("chave repetida \"fields\"");
                // Known from here on, so a list that follows is built into rows directly, in one
                // pass.
                layout = data::makeLayout(fields());
            } else if (key == rowsKey || key == changesKey) {
                // Checked for both keys together: a second "rows" fails, and so does "changes"
                // after "rows".
                if (body != Body::None)
                    fail("pacote com mais de uma lista de linhas");
                body = key == rowsKey ? Body::Rows : Body::Changes;
                if (layout) {
                    readBody(body == Body::Rows, *layout, rows, changes);
                } else {
                    // "fields" comes later (a tool that sorts keys): read the rows once it is known.
                    deferred = r_.position();
                    isDeferred = true;
                    // The bytes from this position on are needed again for the second reading, so
                    // the hold lasts until the release after it. The list is only skipped here;
                    // its rows and cells are counted when readBody() reads them.
                    r_.hold(deferred);
                    if (body == Body::Rows)
                        r_.skipRows();
                    else
                        r_.skipValue();
                }
            } else {
                fail("chave desconhecida \"" + std::string(key) + "\" em pacote");
            }
        } while (r_.nextKey(map, key));
        if (!layout)
            fail("pacote sem \"fields\"");
        if (body == Body::None)
            fail("pacote sem \"rows\" nem \"changes\"");
        if (isDeferred) {
            // The map has been read to its end by now. For {"rows":[[1]],"fields":[...]} the
            // reader goes back to [[1]], builds the rows with the layout, then returns to this
            // position so that whatever follows the map is read next.
            const auto end = r_.position();
            r_.seek(deferred);
            r_.enter();
            readBody(body == Body::Rows, *layout, rows, changes);
            r_.leave();
            r_.seek(end);
            r_.release();
        }
        if (body == Body::Rows) {
            data::DataPacket packet(layout);
            packet.rows = std::move(rows);
            return packet;
        }
        data::Delta delta(layout);
        delta.changes = std::move(changes);
        return delta;
    }

    void readBody(bool isRows, const data::RowLayout& layout, std::vector<data::Row>& rows,
                  std::vector<data::Change>& changes)
    {
        if (isRows)
            readRows(layout, rows);
        else
            readChanges(layout, changes);
    }

    // Returns an owned copy, unlike taggedText(), because its callers go on reading from the same
    // map while they keep the text.
    std::string text(std::string_view what)
    {
        if (r_.peek() != Kind::Text)
            fail(std::string(what) + " deve ser texto");
        return std::string(r_.readText());
    }

    // Reads the column list that the layout is made from. The keys of one field may come in any
    // order, so rules that join several of them, such as the bound on fixed text, are checked
    // after its map has ended.
    data::FieldDefs fields()
    {
        auto items = r_.openArray();
        data::FieldDefs defs;
        std::unordered_set<std::string> names;
        while (r_.nextItem(items)) {
            data::FieldDef def;
            bool hasName = false;
            bool hasType = false;
            auto map = r_.openMap();
            std::string_view key;
            while (r_.nextKey(map, key)) {
                // A second "name" does not match here and falls through to the unexpected-key
                // failure; "type" works the same way.
                if (key == "name" && !hasName) {
                    def.name = text("nome de campo");
                    hasName = true;
                } else if (key == "type" && !hasType) {
                    const auto type = text("tipo de campo");
                    if (!data::parseFieldType(type, def.type))
                        fail("tipo de campo desconhecido \"" + type + "\"");
                    hasType = true;
                } else if (key == "size") {
                    if (r_.peek() != Kind::Integer)
                        fail("tamanho de campo deve ser inteiro");
                    const auto size = r_.readInteger();
                    // Tested on the full integer before the cast below, so a huge value cannot
                    // wrap into an acceptable int.
                    if (size < 0 || size > maxTextSize)
                        fail("tamanho de campo fora do intervalo");
                    def.size = static_cast<int>(size);
                } else {
                    fail("chave inesperada \"" + std::string(key) + "\" em campo");
                }
            }
            if (!hasName || def.name.empty())
                fail("campo sem nome");
            if (!validFieldName(def.name))
                fail("nome de campo inválido \"" + def.name + "\"");
            if (!hasType)
                fail("campo " + def.name + " sem tipo");
            if (def.type == data::FieldType::FixedText && def.size > maxFixedSize)
                fail("campo " + def.name + " de tamanho fixo grande demais");
            // Names are compared in upper case, so "Codigo" and "CODIGO" are the same field and
            // the second fails. The definition keeps the spelling it was sent with.
            std::string upper = def.name;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (!names.insert(std::move(upper)).second)
                fail("campo repetido " + def.name);
            tally_.value(sizeof(data::FieldDef) + def.name.size());
            defs.push_back(std::move(def));
        }
        return defs;
    }

    // Builds the rows of a packet with one builder shared by them all. Row numbers in error
    // messages start at 1.
    void readRows(const data::RowLayout& layout, std::vector<data::Row>& rows)
    {
        auto items = r_.openRows();
        tally_.claim(r_.sizeHint(items));
        // The cap is 1,048,576 rows, sixteen times that of changes; a longer packet grows the
        // vector as its rows arrive. The claim above has already refused a count beyond the limit
        // of values.
        rows.reserve(std::min(r_.sizeHint(items), maxReserve * 16));
        data::RowBuilder builder(layout);
        while (r_.nextItem(items))
            rows.push_back(row(layout, builder, rows.size() + 1));
    }

    // Reads the changes of a delta, whose keys may come in any order. The rows each operation
    // needs can therefore be checked only at the end of its map.
    void readChanges(const data::RowLayout& layout, std::vector<data::Change>& changes)
    {
        auto items = r_.openArray();
        tally_.claim(r_.sizeHint(items));
        changes.reserve(std::min(r_.sizeHint(items), maxReserve));
        data::RowBuilder builder(layout);
        while (r_.nextItem(items)) {
            tally_.value(sizeof(data::Change));
            const auto number = changes.size() + 1;
            data::Change change;
            bool hasOp = false;
            bool hasOld = false;
            bool hasRow = false;
            auto map = r_.openMap();
            std::string_view key;
            while (r_.nextKey(map, key)) {
                if (key == "op" && !hasOp) {
                    const auto op = text("op");
                    if (op == "insert")
                        change.op = data::ChangeOp::Insert;
                    else if (op == "modify")
                        change.op = data::ChangeOp::Modify;
                    else if (op == "delete")
                        change.op = data::ChangeOp::Delete;
                    else
                        fail("operação desconhecida \"" + op + "\" na alteração " + std::to_string(number));
                    hasOp = true;
                } else if (key == "old" && !hasOld) {
                    change.old = row(layout, builder, number);
                    hasOld = true;
                } else if (key == "row" && !hasRow) {
                    change.row = row(layout, builder, number);
                    hasRow = true;
                } else {
                    fail("chave inesperada \"" + std::string(key) + "\" na alteração " + std::to_string(number));
                }
            }
            if (!hasOp)
                fail("alteração " + std::to_string(number) + " sem \"op\"");
            // An insert carries only "row", a delete only "old", a modify both. For a delete, the
            // first test wants "old" present and the second wants "row" absent. The test for a
            // missing "op" must come first, as change.op means nothing until it was read.
            if (hasOld != (change.op != data::ChangeOp::Insert) || hasRow != (change.op != data::ChangeOp::Delete))
                fail("alteração " + std::to_string(number) + " (" + std::string(opName(change.op))
                     + ") com linhas erradas");
            changes.push_back(std::move(change));
        }
    }

    // Reads one row as an array with exactly one cell per field, in the order of the layout. The
    // same builder takes the cells of row after row, so finish() is reached only when the width is
    // right; a failure throws and ends the whole decoding.
    data::Row row(const data::RowLayout& layout, data::RowBuilder& builder, std::size_t number)
    {
        // A row and its cells, each cell a code of about eight bytes; its texts come on top.
        tally_.values(layout.size() + 1);
        // Charged together with the row's count before its cells are opened. A row of 4 fields
        // costs 5 values, so ten such rows cost 50, although readRows() claimed just 10 for them.
        tally_.bytes(sizeof(data::Row) + 8 * layout.size());
        auto cells = r_.openArray();
        for (std::size_t i = 0; i < layout.size(); ++i) {
            if (!r_.nextItem(cells))
                fail(wrongWidth(layout, number));
            cell(builder, layout.field(i), number);
        }
        if (r_.nextItem(cells))
            fail(wrongWidth(layout, number));
        return builder.finish();
    }

    static std::string wrongWidth(const data::RowLayout& layout, std::size_t number)
    {
        return "linha " + std::to_string(number) + " não tem " + std::to_string(layout.size()) + " valores";
    }

    [[noreturn]] static void wrongType(const data::FieldDef& field, std::size_t number)
    {
        fail("linha " + std::to_string(number) + ", campo " + field.name + ": esperado "
             + std::string(expectedName(field.type)));
    }

    // Adds exactly one cell to the builder, or throws. The column's type decides what is accepted
    // and how it is stored; null is accepted in any column.
    void cell(data::RowBuilder& builder, const data::FieldDef& field, std::size_t number)
    {
        const auto kind = r_.peek();
        if (kind == Kind::Null) {
            r_.readNull();
            builder.addNull();
            return;
        }
        switch (field.type) {
        case data::FieldType::Text:
        case data::FieldType::FixedText:
        case data::FieldType::Memo: {
            if (kind != Kind::Text)
                wrongType(field, number);
            // A record set never holds more than its field's size, so a longer text is no
            // packet of ours: refused, not cut to something the sender never meant.
            const auto text = r_.readText();
            tally_.bytes(text.size());
            // The byte length is a cheap first test: a text has no more code points than bytes, so
            // counting is needed only when the bytes exceed the size. With size 3, "ção" has 5
            // bytes but 3 code points and is accepted. Size 0 means no bound.
            if (field.size > 0 && text.size() > static_cast<std::size_t>(field.size) &&
                data::text_util::codePoints(text) > static_cast<std::size_t>(field.size))
                fail("linha " + std::to_string(number) + ", campo " + field.name + ": texto com mais de " +
                     std::to_string(field.size) + " caracteres");
            builder.addText(text);
            return;
        }
        // A whole number may arrive written as an integer, and is stored as a real all the same.
        // Integers beyond 2^53 may be rounded by the conversion.
        case data::FieldType::Float:
            if (kind == Kind::Float)
                builder.addReal(r_.readDouble());
            else if (kind == Kind::Integer)
                builder.addReal(static_cast<double>(r_.readInteger()));
            else
                wrongType(field, number);
            return;
        case data::FieldType::Integer:
            // The reverse case: 5.0 is stored as the integer 5, while 5.5 is reported as a wrong
            // type instead of being rounded.
            if (kind == Kind::Integer) {
                builder.addInteger(r_.readInteger());
            } else if (kind == Kind::Float) {
                const double value = r_.readDouble();
                if (!wholeInt64(value))
                    wrongType(field, number);
                builder.addInteger(static_cast<std::int64_t>(value));
            } else {
                wrongType(field, number);
            }
            return;
        case data::FieldType::Date:
        case data::FieldType::DateTime: {
            if (kind != Kind::Map)
                wrongType(field, number);
            auto map = r_.openMap();
            std::string_view key;
            const auto wanted = field.type == data::FieldType::Date ? dateKey : dateTimeKey;
            // An empty map fails on the first test, before the key is looked at. A date-time tag
            // in a date column, or the reverse, is a wrong type too; date() and dateTime() then
            // check the text and the end of the map.
            if (!r_.nextKey(map, key) || key != wanted)
                wrongType(field, number);
            if (field.type == data::FieldType::Date)
                builder.addDate(date(map));
            else
                builder.addDateTime(dateTime(map));
            return;
        }
        }
    }

    // Takes the first "message" and skips everything else in the error's map, so an error with
    // additional keys is still readable, in contrast to the strict maps of packets and dates.
    std::string errorMessage()
    {
        auto map = r_.openMap();
        std::string_view key;
        std::optional<std::string> message;
        while (r_.nextKey(map, key)) {
            if (key == messageKey && !message)
                message = text("message");
            else
                r_.skipValue();
        }
        if (!message)
            fail("erro sem \"message\"");
        return *message;
    }
};

/// The whole value from a reader, nothing after it.
template <class Reader, class Read>
auto readWhole(Reader& reader, const DecodeLimits& limits, DecodeLease* lease, Read&& read)
{
    // One tally serves the whole value, so nested containers draw on the same limit.
    Tally tally(limits.maxValues, lease);
    Decoder<Reader> decoder(reader, tally);
    try {
        auto value = read(decoder);
        // A second value or stray bytes after the first make the whole body fail, even though the
        // value itself was read well.
        if (!reader.atEnd())
            fail("dados após o fim do valor");
        return value;
    } catch (const data::DataError& error) {
        // Errors of the data layer leave here as CodecError, so callers see one type for bad
        // content. TooLargeError and UnavailableError keep their own meaning for the caller.
        throw CodecError(std::string("Dados inválidos: ") + error.what());
    }
}

[[noreturn]] void beyondLimit(std::size_t bytes, const DecodeLimits& limits)
{
    fail("corpo de " + std::to_string(bytes) + " bytes passa do limite de " + std::to_string(limits.maxBytes));
}

template <class Reader, class Read>
auto decodeWith(std::string_view bytes, const DecodeLimits& limits, DecodeLease* lease, Read&& read)
{
    // Checked before a reader exists, so an oversized body costs no parsing.
    if (bytes.size() > limits.maxBytes)
        beyondLimit(bytes.size(), limits);
    Reader reader(bytes, limits.maxDepth);
    return readWhole(reader, limits, lease, read);
}

// Picks the reader at run time. The two calls instantiate different Decoder types, which is why
// the read functions are generic lambdas; both must give the same return type.
template <class Read>
auto decodeAs(std::string_view bytes, Encoding encoding, const DecodeLimits& limits, Read&& read,
              DecodeLease* lease = nullptr)
{
    if (encoding == Encoding::Json)
        return decodeWith<wire::JsonReader>(bytes, limits, lease, read);
    return decodeWith<wire::MsgpackReader>(bytes, limits, lease, read);
}

}  // namespace

std::optional<Encoding> encodingOfContentType(std::string_view type)
{
    // Without a ';' find() gives npos and substr() keeps the whole text. "Application/JSON ;
    // charset=utf-8" becomes "Application/JSON " here, loses its trailing blank in the loop and
    // matches once in lower case.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    std::string lower(type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "application/json")
        return Encoding::Json;
    if (lower == "application/msgpack" || lower == "application/x-msgpack")
        return Encoding::MessagePack;
    return std::nullopt;
}
Variant decode(std::string_view bytes, Encoding encoding, const DecodeLimits& limits)
{
    return decodeAs(bytes, encoding, limits, [](auto& decoder) { return decoder.variant(); });
}
// The one entry point that passes a lease. The lease belongs to the caller and must outlive the
// returned array, since its destruction gives the bytes back to the budget.
Array decodeArguments(std::string_view bytes, Encoding encoding, const DecodeLimits& limits,
                      std::size_t maxArguments, DecodeLease& lease)
{
    return decodeAs(
        bytes, encoding, limits, [maxArguments](auto& decoder) { return decoder.arguments(maxArguments); }, &lease);
}
Answer decodeAnswer(std::string_view bytes, Encoding encoding, const DecodeLimits& limits)
{
    return decodeAs(bytes, encoding, limits, [](auto& decoder) { return decoder.answer(); });
}

// Lock-free reservation. Relaxed order is enough because the counter guards no other data; what
// matters is that test and addition act on the same value, which the compare-exchange ensures.
bool DecodeBudget::take(std::size_t bytes)
{
    auto used = inUse_.load(std::memory_order_relaxed);
    do {
        // When another thread changed the counter, the failed exchange loads the new value into
        // used and this test runs again. As used stays within the capacity, the subtraction does
        // not wrap, whatever the size asked for.
        if (bytes > capacity_ - used)
            return false;
    } while (!inUse_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

// Gives back held_, what was really taken from the budget, and not the smaller estimate that
// bytes() reports.
DecodeLease::~DecodeLease()
{
    if (budget_)
        budget_->give(held_);
}

bool DecodeLease::grow(std::size_t bytes)
{
    used_ += bytes;
    if (used_ <= held_)
        return true;
    // Without a budget held_ just follows used_, and the destructor gives nothing back.
    if (!budget_) {
        held_ = used_;
        return true;
    }
    // The shared counter is touched once per step, not once per value.
    constexpr std::size_t step = std::size_t{64} << 10;
    // At least 64 KiB, or the whole shortfall when that is larger. With 65,536 held and 70,000
    // used another 65,536 is taken; a first text of 200,000 bytes takes 200,000. A budget with
    // less than a step left therefore refuses even a small growth.
    const std::size_t more = std::max(step, used_ - held_);
    if (!budget_->take(more))
        return false;
    held_ += more;
    return true;
}

// The state shared by the feeding thread and the decoding thread, which is also the byte source
// that the reader pulls from. From pieces to error, the fields are guarded by the mutex while both
// threads run; pending and total belong to the feeding thread alone. One condition variable serves
// both directions: pieces arriving and room made.
struct AnswerDecoder::Impl : wire::ByteSource {
    DecodeLimits limits;
    std::size_t pieceBytes;
    std::string pending;  ///< fed, not handed on yet (the feeding thread's own)
    std::size_t total = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pieces;
    std::size_t queued = 0;
    bool ended = false;      ///< no more pieces will come
    bool abandoned = false;  ///< the body is of no more use
    bool done = false;       ///< the decoding thread has finished
    std::optional<Answer> answer;
    std::exception_ptr error;
    std::thread thread;

    // Called by the reader on the decoding thread when it needs more bytes; blocks until there are
    // some. False means the end of the body.
    bool more(std::string& buffer) override
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !pieces.empty() || ended || abandoned; });
        // Abandonment comes before the queued pieces: the exception unwinds the decoding at once,
        // wherever it is in the body, so that stop() need not wait for the rest to be decoded.
        if (abandoned)
            throw CodecError("Dados inválidos: leitura abandonada.");
        // Reached with an empty queue only when the body has ended. Pieces still queued at that
        // moment are handed out first, so setting ended loses no bytes.
        if (pieces.empty())
            return false;
        queued -= pieces.front().size();
        // An empty buffer takes over the piece without a copy; otherwise the bytes not consumed
        // yet must stay in front of the new ones.
        if (buffer.empty())
            buffer = std::move(pieces.front());
        else
            buffer += pieces.front();
        pieces.pop_front();
        // Wakes a handOn() that waits for the queue to shrink.
        changed.notify_all();
        return true;
    }

    // The body of the decoding thread. It works on locals without the lock, so feeding goes on
    // meanwhile, and publishes the outcome in one step at the end. Everything is caught because an
    // exception leaving a thread's function would end the program; finish() throws it again in the
    // caller's thread.
    void decode()
    {
        std::optional<Answer> decoded;
        std::exception_ptr failure;
        try {
            wire::MsgpackReader reader(*this, limits.maxBytes, limits.maxDepth);
            decoded = readWhole(reader, limits, nullptr, [](auto& decoder) { return decoder.answer(); });
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        answer = std::move(decoded);
        error = failure;
        // Besides marking the outcome as ready, this releases a handOn() that waits for room which
        // nobody would make any more.
        done = true;
        changed.notify_all();
    }

    /// Waits while the decoding thread is behind by more than the bound; false once it has finished.
    bool handOn()
    {
        std::unique_lock lock(mutex);
        // The bound is tested before the piece is added, so the queue may pass 4 MiB by up to one
        // piece. A piece larger than the bound still gets through instead of waiting for ever.
        changed.wait(lock, [&] { return queued < maxQueuedBytes || done; });
        if (done)
            return false;
        queued += pending.size();
        pieces.push_back(std::move(pending));
        // A moved-from string has unspecified content, so it is emptied explicitly before the next
        // bytes are appended.
        pending.clear();
        changed.notify_all();
        return true;
    }

    // Ends the decoding thread early and waits for it. Calling it again, or after finish(), does
    // no harm because the thread is then no longer joinable.
    void stop()
    {
        {
            std::lock_guard lock(mutex);
            // Only a body still open is abandoned. The lock is let go before the join, as the
            // decoding thread needs it to see the flag and to publish its outcome.
            abandoned = !ended;
            ended = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

AnswerDecoder::AnswerDecoder(const DecodeLimits& limits, std::size_t pieceBytes) : impl_(std::make_unique<Impl>())
{
    impl_->limits = limits;
    // At least 1, so that an empty feed() does not queue an empty piece.
    impl_->pieceBytes = std::max<std::size_t>(pieceBytes, 1);
    // Started last, since the thread reads the limits at once and without the lock. It keeps a
    // plain pointer to the Impl, which stays valid because the destructor joins the thread before
    // the Impl is freed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->decode(); });
}

AnswerDecoder::~AnswerDecoder()
{
    impl_->stop();
}

bool AnswerDecoder::feed(std::string_view bytes)
{
    auto& impl = *impl_;
    // Counted before anything is stored. Once past the limit the decoding is stopped and the bytes
    // are dropped; the total stays too large, which is how finish() knows to report it.
    impl.total += bytes.size();
    if (impl.total > impl.limits.maxBytes) {
        impl.stop();
        return false;
    }
    impl.pending.append(bytes);
    // Small feeds gather in pending until a piece is full, which spares a lock and a wake-up per
    // network read. While they gather the answer is true, so a failure of the decoding shows only
    // when the next piece is handed on.
    return impl.pending.size() < impl.pieceBytes || impl.handOn();
}

Answer AnswerDecoder::finish()
{
    auto& impl = *impl_;
    // Must come before the join: feed() has already stopped and joined the thread in this case,
    // and joining it twice would throw.
    if (impl.total > impl.limits.maxBytes)
        beyondLimit(impl.total, impl.limits);
    // The last, partly filled piece. The result is ignored because false means that the decoding
    // has already finished, and its outcome is picked up below.
    if (!impl.pending.empty())
        impl.handOn();
    {
        std::lock_guard lock(impl.mutex);
        impl.ended = true;
    }
    impl.changed.notify_all();
    // After the join no other thread touches the Impl, so error and answer are read without the
    // lock. One of the two is set: decode() either caught an exception or stored an answer, which
    // is moved out, so finish() can be called only once.
    impl.thread.join();
    if (impl.error)
        std::rethrow_exception(impl.error);
    return std::move(*impl.answer);
}

}  // namespace rpc
