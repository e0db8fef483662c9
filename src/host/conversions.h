#pragma once
// Between the record-set layer's values and Qt's: texts, dates and variants.

#include "data/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <string_view>

namespace host {

inline QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string toStd(const QString& text) { return text.toStdString(); }

/// A null QDate for no date.
QDate toQDate(std::optional<data::Date> date);
std::optional<data::Date> fromQDate(const QDate& date);
/// Naive local moments: no time zone on either side.
QDateTime toQDateTime(data::DateTime moment);
data::DateTime fromQDateTime(const QDateTime& moment);

/// Null, text, integer, double, QDate, QDateTime.
QVariant toQVariant(const data::Value& value);
data::Value fromQVariant(const QVariant& value);

}  // namespace host
