/*
 * Converts dates, moments and values by counting from 1 January 1970: dates in days, moments in
 * seconds. The variant pair builds on the date functions, and a missing date stays missing both
 * ways, as an invalid QDate or as null.
 */
#include "host/conversions.h"

#include <QTimeZone>

namespace host {

namespace {
const QDate epoch(1970, 1, 1);
}

QDate toQDate(std::optional<data::Date> date)
{
    return date ? epoch.addDays(date->days) : QDate();
}

std::optional<data::Date> fromQDate(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    // 2 January 1970 gives 1, 31 December 1969 gives -1.
    return data::Date{static_cast<std::int32_t>(epoch.daysTo(date))};
}

QDateTime toQDateTime(data::DateTime moment)
{
    const data::Date day = moment.date();
    return QDateTime(toQDate(day), QTime(0, 0).addSecs(moment.secondsOfDay()));
}

data::DateTime fromQDateTime(const QDateTime& moment)
{
    const auto day = fromQDate(moment.date());
    // 2 January 1970 01:00:00 gives 1 * 86400 + 3600 = 90000. An invalid date counts as day 0, and
    // milliseconds are dropped.
    const std::int64_t seconds = day ? static_cast<std::int64_t>(day->days) * 86400 : 0;
    return data::DateTime{seconds + QTime(0, 0).secsTo(moment.time())};
}

QVariant toQVariant(const data::Value& value)
{
    switch (value.kind()) {
    case data::ValueKind::Null: return {};
    case data::ValueKind::Text: return QString::fromStdString(value.text());
    case data::ValueKind::Integer: return QVariant::fromValue<qlonglong>(value.integer());
    case data::ValueKind::Float: return value.real();
    case data::ValueKind::Date: return toQDate(value.date());
    case data::ValueKind::DateTime: return toQDateTime(value.dateTime());
    }
    return {};
}

data::Value fromQVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString: return data::Value(value.toString().toStdString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // A bool is stored as 0 or 1 and so comes back from toQVariant as a qlonglong.
    case QMetaType::Bool: return data::Value(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return data::Value(value.toDouble());
    case QMetaType::QDate: {
        const auto d = fromQDate(value.toDate());
        // An invalid QDate that passes the test at the top still ends as null here.
        return d ? data::Value(*d) : data::Value();
    }
    case QMetaType::QDateTime: return data::Value(fromQDateTime(value.toDateTime()));
    default: return data::Value(value.toString().toStdString());
    }
}

}  // namespace host
