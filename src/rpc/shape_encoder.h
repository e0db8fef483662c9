/*
 * Walks a value recursively and drives one writer, which holds all the output; the encoder keeps
 * only a reference to it. Arrays and maps are opened with their count before their contents, so
 * each count must match the entries that follow. answer() wraps a whole reply, variant() is the
 * point every nested value comes back through, and fields(), row() and checkedLayout() can also be
 * called directly to write a packet piece by piece. Content a reader could not take back goes to
 * fail(), which throws, possibly with part of the value already written.
 */
#pragma once
// The contract's shapes written with either writer (MsgpackWriter, JsonWriter): one description
// of variants, packets, deltas and answers for the whole-body encoder (encoder.cpp) and a
// streamed answer (answer_stream.cpp). Not part of the layer's public interface.

#include "rpc/answer.h"
#include "rpc/variant.h"
#include "rpc/wire.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rpc::wire {

template <class Writer>
class Encoder {
public:
    // The writer is borrowed, so it must outlive the encoder.
    explicit Encoder(Writer& writer) : w_(writer) {}

    void variant(const Variant& value)
    {
        // The visitor receives the exact type held, so overload choice involves no conversion: a
        // bool never lands in the integer or double overload.
        std::visit([this](const auto& v) { this->write(v); }, value.v);
    }

    void array(const Array& items)
    {
        w_.beginArray(items.size());
        for (const auto& item : items)
            variant(item);
        w_.endArray();
    }

    void answer(const Answer& answer)
    {
        // The single key tells the reader which case it has: {"result": value} or {"error":
        // {"message": text}}. A successful call with nothing to return still writes "result", with
        // null.
        w_.beginMap(1);
        if (answer.ok()) {
            w_.key(resultKey);
            variant(answer.result);
        } else {
            w_.key(errorKey);
            w_.beginMap(1);
            w_.key(messageKey);
            w_.writeText(*answer.error);
            w_.endMap();
        }
        w_.endMap();
    }

    void fields(const data::RowLayout& layout)
    {
        w_.key(fieldsKey);
        w_.beginArray(layout.size());
        for (const auto& field : layout.fields()) {
            if (!validFieldName(field.name))
                fail("nome de campo inválido \"" + field.name + "\"");
            // The bool adds 0 or 1 to the map's count: a field of size 20 opens a map of 3 keys,
            // one of size 0 a map of 2 with no "size".
            const bool sized = field.size > 0;
            w_.beginMap(2 + sized);
            w_.key("name");
            w_.writeText(field.name);
            w_.key("type");
            w_.writeText(data::fieldTypeName(field.type));
            if (sized) {
                w_.key("size");
                w_.writeInteger(field.size);
            }
            w_.endMap();
        }
        w_.endArray();
    }

    void row(const data::RowLayout& layout, const data::Row& r)
    {
        // Refused before the accessors below read from a row that holds no values.
        if (r.empty())
            fail("linha sem valores");
        // Values go by position, without names: a null still takes its slot, or every later value
        // would be read under the wrong field.
        w_.beginArray(layout.size());
        for (std::size_t i = 0; i < layout.size(); ++i) {
            if (r.isNull(layout, i)) {
                w_.writeNull();
                continue;
            }
            switch (layout.field(i).type) {
            case data::FieldType::Text:
            case data::FieldType::FixedText:
            case data::FieldType::Memo: w_.writeText(r.text(layout, i)); break;
            case data::FieldType::Float: w_.writeDouble(r.real(layout, i)); break;
            case data::FieldType::Integer: w_.writeInteger(r.integer(layout, i)); break;
            case data::FieldType::Date: tagged(dateKey, r.date(layout, i).toIso()); break;
            case data::FieldType::DateTime: tagged(dateTimeKey, r.dateTime(layout, i).toIso()); break;
            }
        }
        w_.endArray();
    }

    static const data::RowLayout& checkedLayout(const data::LayoutPtr& layout, bool hasRows)
    {
        // Static because a reference to it is returned. A packet with neither layout nor rows is
        // thus written with an empty "fields" list; otherwise the reference points into the
        // caller's layout, which must stay alive while it is used.
        static const data::RowLayout noFields{data::FieldDefs{}};
        if (!layout && hasRows)
            fail("pacote com linhas e sem campos");
        return layout ? *layout : noFields;
    }

private:
    Writer& w_;

    void write(std::monostate) { w_.writeNull(); }
    void write(bool b) { w_.writeBool(b); }
    void write(std::int64_t i) { w_.writeInteger(i); }
    void write(double d) { w_.writeDouble(d); }
    void write(const std::string& s) { w_.writeText(s); }
    void write(data::Date d) { tagged(dateKey, d.toIso()); }
    void write(data::DateTime t) { tagged(dateTimeKey, t.toIso()); }
    void write(const Array& a) { array(a); }

    void write(const Object& object)
    {
        // Only the first key matters, since readers tell the shapes apart by it; a reserved name
        // further on passes.
        if (!object.empty() && reservedFirstKey(object.front().first))
            fail("objeto não pode começar pela chave \"" + object.front().first + "\"");
        w_.beginMap(object.size());
        for (const auto& [name, value] : object) {
            w_.key(name);
            variant(value);
        }
        w_.endMap();
    }

    void write(const PacketPtr& packet)
    {
        if (!packet) {
            w_.writeNull();
            return;
        }
        w_.beginMap(2);
        const auto& layout = checkedLayout(packet->layout, !packet->rows.empty());
        reserveFor(layout, packet->rows);
        fields(layout);
        w_.key(rowsKey);
        w_.beginArray(packet->rows.size());
        for (const auto& r : packet->rows)
            row(layout, r);
        w_.endArray();
        w_.endMap();
    }

    void write(const DeltaPtr& delta)
    {
        if (!delta) {
            w_.writeNull();
            return;
        }
        w_.beginMap(2);
        const auto& layout = checkedLayout(delta->layout, !delta->changes.empty());
        fields(layout);
        w_.key(changesKey);
        w_.beginArray(delta->changes.size());
        for (const auto& change : delta->changes) {
            const bool hasOld = change.op != data::ChangeOp::Insert;
            const bool hasRow = change.op != data::ChangeOp::Delete;
            // An insert has "op" and "row" (1+0+1 = 2), a delete "op" and "old" (2), a modify all
            // three (3).
            w_.beginMap(1 + hasOld + hasRow);
            w_.key("op");
            w_.writeText(opName(change.op));
            if (hasOld) {
                w_.key("old");
                row(layout, change.old);
            }
            if (hasRow) {
                w_.key("row");
                row(layout, change.row);
            }
            w_.endMap();
        }
        w_.endArray();
        w_.endMap();
    }

    /// Room for the rows at once: a packet of a million rows would otherwise be copied over and
    /// over as the buffer grows.
    void reserveFor(const data::RowLayout& layout, const std::vector<data::Row>& rows)
    {
        // An estimate: each row's own bytes plus 3 per field for wire overhead, so a row of 100
        // bytes and 5 fields counts 115.
        std::size_t bytes = 0;
        for (const auto& r : rows)
            bytes += r.byteSize() + 3 * layout.size();
        w_.reserve(bytes);
    }

    void tagged(std::string_view key, const std::string& iso)
    {
        w_.beginMap(1);
        w_.key(key);
        w_.writeText(iso);
        w_.endMap();
    }

};

}  // namespace rpc::wire
