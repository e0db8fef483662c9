/*
 * Packs references to a caller's objects into parameter elements and reads elements back, an index
 * outside the array giving nullptr, empty text or false.
 */
#include "host/plugin.h"

namespace host {

QVariant moduleRef(QObject* object)
{
    return QVariant::fromValue(object);
}

QVariant moduleRef(data::RecordSet* recordSet)
{
    return QVariant::fromValue(recordSet);
}

data::RecordSet* paramRecordSet(const ModuleParams& params, qsizetype index)
{
    if (index < 0 || index >= params.size())
        return nullptr;
    const QVariant& element = params.at(index);
    // The types must match exactly: a reference packed as QObject* gives nullptr here.
    if (element.metaType() != QMetaType::fromType<data::RecordSet*>())
        return nullptr;
    return element.value<data::RecordSet*>();
}

QString paramText(const ModuleParams& params, qsizetype index)
{
    return index >= 0 && index < params.size() ? params.at(index).toString() : QString();
}

bool paramFlag(const ModuleParams& params, qsizetype index)
{
    return index >= 0 && index < params.size() && params.at(index).toBool();
}

}  // namespace host
