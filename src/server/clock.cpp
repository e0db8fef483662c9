/*
 * Reads the machine's local time through Qt, as a record-set date-time or as text shifted back by
 * some seconds.
 */
#include "server/clock.h"

#include <QDateTime>

namespace server {

data::DateTime localNow()
{
    // Read once, so that date and time belong to the same instant even around midnight.
    const QDateTime moment = QDateTime::currentDateTime();
    const QDate day = moment.date();
    const QTime time = moment.time();
    return *data::DateTime::fromParts(*data::Date::fromYmd(day.year(), day.month(), day.day()), time.hour(),
                                      time.minute(), time.second());
}

std::string localNowText(std::int64_t secondsEarlier)
{
    return QDateTime::currentDateTime().addSecs(-secondsEarlier).toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

}  // namespace server
