#pragma once
// A read-only lookup (the suite's TADOIBQuery): one of the screens' named statements, run by the
// server's suite.Lookup with named text parameters, its rows in a record set.
//
// The statement lives on the server under "<screen>.<component>" ("ORE00200.qryVdFilial"); the
// client sends only the name and the parameter values, so nothing typed reaches SQL as text.
// Fields can be defined before the first Open (labels, shown flags, get-text handlers for the
// search dialogs); they stay across reopenings.

#include "data/record_set.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace host {

class NetConnection;

class LookupQuery {
public:
    /// `suite` is the connection to the server's "suite" object (HostServices::suite()).
    /// `params` declares the statement's parameters (each starts empty).
    LookupQuery(NetConnection& suite, QString name, QStringList params = {});

    const QString& name() const { return name_; }

    class Param {
    public:
        const QString& AsString() const { return value_; }
        void setAsString(QString value) { value_ = std::move(value); }
        /// Dates travel as "YYYY-MM-DD" text, which the server reads as a date.
        void setAsDate(data::Date date) { value_ = QString::fromStdString(date.toIso()); }
        Param& operator=(QString value) { value_ = std::move(value); return *this; }
    private:
        QString value_;
    };
    /// The parameter of that name; an undeclared name is declared by its first use.
    Param& ParamByName(const QString& param);
    bool hasParam(const QString& param) const;
    QStringList paramNames() const;

    /// Runs beforeOpen, then the lookup; the rows replace the record set's (fields as defined, or
    /// the answer's). When the lookup fails the record set is closed and AbortError raised with
    /// the server's text, so a failure never reads as an empty answer.
    void Open();
    void Close();
    bool Active() const { return rows_.active(); }
    bool IsEmpty() const { return rows_.isEmpty(); }
    /// A field of the current row; throws data::DataError for an unknown name.
    data::Field& FieldByName(const QString& field);

    data::RecordSet& recordSet() { return rows_; }
    const data::RecordSet& recordSet() const { return rows_; }

    std::function<void(LookupQuery&)> beforeOpen;

private:
    NetConnection& suite_;
    QString name_;
    std::map<QString, Param> params_;
    data::RecordSet rows_;
};

}  // namespace host
