/*
 * Turns PostgreSQL's binary results into row cells that match what the engine's text would have
 * given. readsBinary decides whether a column and field pair may be read this way, and addBinary
 * then decodes one cell by its type, handing integers, dates, timestamps and numerics to helpers
 * that share the big-endian readers. CopyReader keeps only whether the COPY header has been
 * passed; it splits each message into cells that view the message's own bytes, so they must be
 * used while that buffer lives.
 */
#include "server/pg_binary.h"

#include "server/native_select.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace server::native::pg {
namespace {

// Type numbers of pg_catalog (fixed by the engine).
constexpr Oid kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kNumeric = 1700;

constexpr std::int64_t kDaysTo2000 = 10957;          ///< 1970-01-01 to 2000-01-01
// Both limits are inclusive and count days from 1970-01-01. Outside them dayAsText gives nothing,
// so a year it returns never needs more than four digits.
constexpr std::int64_t kFirstDay = -4371223;         ///< -9998-01-01, printed as 9999 BC
constexpr std::int64_t kLastDay = 2932896;           ///< 9999-12-31
constexpr std::int64_t kMicrosPerDay = 86400000000;

// The cast to unsigned char matters: where char is signed, a byte such as 0xFF would otherwise
// extend its sign over the bytes already gathered. Empty input gives 0.
std::uint64_t bigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

// Narrows to the unsigned type of the same width first, so the top bit becomes the sign: the two
// bytes FF FF read as 65535 and come out as -1 for int16_t.
template <typename T>
T signedOf(std::string_view bytes) {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bigEndian(bytes)));
}

bool isText(Oid type) { return type == kText || type == kVarchar || type == kBpchar || type == kName; }
bool isInteger(Oid type) { return type == kInt2 || type == kInt4 || type == kInt8; }
bool isMoment(data::FieldType field) { return field == data::FieldType::Date || field == data::FieldType::DateTime; }

/// The day as its ISO text reads back: years up to 9999; a year before Christ prints as
/// "YYYY-MM-DD BC", of which only the digits are read (into a date; a date-time refuses it).
std::optional<data::Date> dayAsText(std::int64_t daysFrom2000, bool forDateTime, bool hasTime) {
    // Added in 64 bits, because a date column near its upper limit would overflow 32. The range
    // check that follows is what lets the day fit the 32-bit cast.
    const std::int64_t days = daysFrom2000 + kDaysTo2000;
    if (days < kFirstDay || days > kLastDay) return std::nullopt;
    const data::Date date{static_cast<std::int32_t>(days)};
    int year = 0, month = 0, day = 0;
    date.toYmd(year, month, day);
    if (year >= 1) return date;
    if (forDateTime && !hasTime) return std::nullopt;
    // The calendar here has a year 0, which prints as 1 BC, so the printed year is 1 - year: 0
    // gives 1 and -9998 gives 9999.
    return data::Date::fromYmd(1 - year, month, day);
}

void addDate(data::RowBuilder& builder, std::int32_t daysFrom2000, data::FieldType field) {
    // The infinities have no digits to read.
    if (daysFrom2000 == std::numeric_limits<std::int32_t>::min() || daysFrom2000 == std::numeric_limits<std::int32_t>::max())
        return builder.addNull();
    // A date column carries no time, so a date-time field gets null for a year before Christ,
    // while a date field still gets its digits.
    const auto date = dayAsText(daysFrom2000, field == data::FieldType::DateTime, false);
    if (!date) return builder.addNull();
    if (field == data::FieldType::Date) return builder.addDate(*date);
    builder.addDateTime(*data::DateTime::fromParts(*date, 0, 0));
}

void addTimestamp(data::RowBuilder& builder, std::int64_t micros, data::FieldType field) {
    if (micros == std::numeric_limits<std::int64_t>::min() || micros == std::numeric_limits<std::int64_t>::max())
        return builder.addNull();
    // Whole seconds, as the text's first 19 characters hold them; the time of day counts
    // forward from midnight also before 2000.
    std::int64_t days = micros / kMicrosPerDay;
    std::int64_t rest = micros % kMicrosPerDay;
    // Division truncates towards zero, so a moment before 2000 leaves a negative rest. With micros
    // = -1, days 0 and rest -1 become day -1 and 86399999999, which is 1999-12-31 23:59:59.
    if (rest < 0) {
        --days;
        rest += kMicrosPerDay;
    }
    const auto date = dayAsText(days, field == data::FieldType::DateTime, true);
    if (!date) return builder.addNull();
    if (field == data::FieldType::Date) return builder.addDate(*date);
    const int seconds = static_cast<int>(rest / 1000000);
    builder.addDateTime(*data::DateTime::fromParts(*date, seconds / 3600, seconds / 60 % 60, seconds % 60));
}

// Fields that are neither integer nor float get the decimal digits through addTextCell, the same
// way a text result would. The longest int64 takes 20 characters, so the buffer always suffices;
// to_chars writes no final NUL, hence the explicit length.
void addIntegerCell(data::RowBuilder& builder, std::int64_t number, data::FieldType field) {
    if (field == data::FieldType::Integer) return builder.addInteger(number);
    if (field == data::FieldType::Float) return builder.addReal(static_cast<double>(number));
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    addTextCell(builder, std::string_view(text, static_cast<std::size_t>(end - text)), field);
}

}  // namespace

// Must stay in step with addBinary, whose default case takes the bytes as text: a type accepted
// here without a case there would put raw binary into the row. Text, integers and numeric suit any
// field because they can pass through addTextCell.
bool readsBinary(Oid type, data::FieldType field) {
    if (isText(type) || isInteger(type) || type == kNumeric) return true;
    if (type == kFloat8 || type == kFloat4) return field == data::FieldType::Float;
    if (type == kDate || type == kTimestamp) return isMoment(field);
    return false;
}

// The header is four 16-bit numbers: digit count, weight, sign and decimal scale. For -12.50 they
// are 2, 0, 0x4000 and 2, followed by the digits 12 and 5000; the result is "-", "12", then "5000"
// cut to "50". Fewer than 8 bytes give an empty string.
std::string numericText(std::string_view bytes) {
    if (bytes.size() < 8) return {};
    const int count = signedOf<std::int16_t>(bytes.substr(0, 2));
    const int weight = signedOf<std::int16_t>(bytes.substr(2, 2));
    const auto sign = static_cast<std::uint16_t>(bigEndian(bytes.substr(4, 2)));
    const auto scale = static_cast<std::size_t>(bigEndian(bytes.substr(6, 2)));
    if (sign == 0xC000) return "NaN";
    if (sign == 0xD000) return "Infinity";
    if (sign == 0xF000) return "-Infinity";
    // Groups outside those sent count as 0, because the engine leaves out zero groups at either
    // end: 10000 may arrive as the single digit 1 with weight 1, and the missing second group
    // supplies "0000".
    auto digit = [&](int index) {
        const auto at = 8 + 2 * static_cast<std::size_t>(index);
        return index >= 0 && index < count && at + 2 <= bytes.size() ? static_cast<int>(bigEndian(bytes.substr(at, 2))) : 0;
    };
    auto appendGroup = [](std::string& out, int value) {
        for (int unit = 1000; unit > 0; unit /= 10) out.push_back(static_cast<char>('0' + value / unit % 10));
    };
    // Base-10000 digits, the first worth 10000^weight: the integer part without leading zeros,
    // then exactly `scale` decimals.
    std::string text;
    if (sign == 0x4000) text.push_back('-');
    if (weight < 0) text.push_back('0');
    for (int index = 0; index <= weight; ++index) {
        // Only the first group goes without padding; the later ones need all four places, so the
        // digits 1 and 23 with weight 1 give "10023".
        if (index == 0) text += std::to_string(digit(0));
        else appendGroup(text, digit(index));
    }
    if (scale > 0) {
        std::string decimals;
        // With a weight below -1 the index starts negative and yields the zero groups after the
        // point: weight -2 and digit 1234 at scale 8 give "0.00001234".
        for (int index = weight + 1; decimals.size() < scale; ++index) appendGroup(decimals, digit(index));
        text += '.' + decimals.substr(0, scale);
    }
    return text;
}

// The pg_catalog prefix makes the name independent of the session's search_path. This list is not
// the one of readsBinary: bool and timestamptz are named here but refused there.
std::string typeName(Oid type) {
    switch (type) {
    case 16: return "pg_catalog.bool";
    case kInt8: return "pg_catalog.int8";
    case kInt2: return "pg_catalog.int2";
    case kInt4: return "pg_catalog.int4";
    case kText: return "pg_catalog.text";
    case kFloat4: return "pg_catalog.float4";
    case kFloat8: return "pg_catalog.float8";
    case kBpchar: return "pg_catalog.bpchar";
    case kVarchar: return "pg_catalog.varchar";
    case kDate: return "pg_catalog.date";
    case kTimestamp: return "pg_catalog.timestamp";
    case 1184: return "pg_catalog.timestamptz";
    case kNumeric: return "pg_catalog.numeric";
    default: return {};
    }
}

bool CopyReader::next(std::string_view& message, std::vector<CopyCell>& cells) {
    // Cuts bytes off the front of the caller's view, so each call to next carries on where the
    // last one stopped. The length check comes first, since remove_prefix past the end is
    // undefined.
    auto take = [&message](std::size_t bytes) {
        if (message.size() < bytes) throw std::runtime_error("linha de COPY truncada");
        const std::string_view taken = message.substr(0, bytes);
        message.remove_prefix(bytes);
        return taken;
    };
    if (!started_) {
        static constexpr char signature[] = "PGCOPY\n\377\r\n";  // with its final NUL: 11 bytes
        if (take(sizeof signature) != std::string_view(signature, sizeof signature))
            throw std::runtime_error("cabeçalho de COPY inválido");
        take(4);  // flags
        // The inner take reads the length of the header extension and the outer one skips that
        // many bytes.
        take(static_cast<std::size_t>(bigEndian(take(4))));
        started_ = true;
    }
    if (message.empty()) return false;
    const auto count = signedOf<std::int16_t>(take(2));
    // A negative field count is the end mark; whatever is left in the message is dropped.
    if (count < 0) {
        message = {};
        return false;
    }
    cells.resize(static_cast<std::size_t>(count));
    for (CopyCell& cell : cells) {
        const auto length = signedOf<std::int32_t>(take(4));
        // Length -1 marks a null and has no bytes after it, whereas length 0 is an empty value
        // that is not null.
        cell = length < 0 ? CopyCell{{}, true} : CopyCell{take(static_cast<std::size_t>(length)), false};
    }
    return true;
}

void addBinary(data::RowBuilder& builder, Oid type, std::string_view bytes, data::FieldType field) {
    switch (type) {
    case kInt2: return addIntegerCell(builder, signedOf<std::int16_t>(bytes), field);
    case kInt4: return addIntegerCell(builder, signedOf<std::int32_t>(bytes), field);
    case kInt8: return addIntegerCell(builder, signedOf<std::int64_t>(bytes), field);
    case kFloat8: return builder.addReal(std::bit_cast<double>(bigEndian(bytes)));
    case kFloat4: {
        // The text holds the float's shortest digits, read back as a double.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text,
                                       std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(bytes)))).ptr;
        // Going through the digits keeps a float4 of 0.1 as 0.1; a direct widening would give
        // 0.10000000149011612.
        double number = 0;
        std::from_chars(text, end, number);
        return builder.addReal(number);
    }
    case kNumeric: return addTextCell(builder, numericText(bytes), field);
    case kDate: return addDate(builder, signedOf<std::int32_t>(bytes), field);
    case kTimestamp: return addTimestamp(builder, signedOf<std::int64_t>(bytes), field);
    default: return addTextCell(builder, bytes, field);  // text types: the same bytes as their text
    }
}

}  // namespace server::native::pg
