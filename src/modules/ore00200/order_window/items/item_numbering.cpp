#include "item_numbering.h"

#include "host/consiste.h"

#include "data/record_set.h"

namespace ore00200 {

ItemNumbering::ItemNumbering(data::RecordSet& items)
    : items_(items), filterSeen_(items.filterText()), filteredSeen_(items.filtered()) {
    subscription_ = items_.subscribe([this](data::Notification what, int, int) {
        switch (what) {
        case data::Notification::Opened:
        case data::Notification::Closed: highest_.reset(); break;
        case data::Notification::DataReplaced: rowsReplaced(); break;
        case data::Notification::RowRemoved: insertCancelled_ = inserting_; break;
        case data::Notification::StateChanged: insertEnded(); break;
        default: break;
        }
    });
}

ItemNumbering::~ItemNumbering() { items_.unsubscribe(subscription_); }

void ItemNumbering::rowsReplaced() {
    // A filter change tells of itself with the filter text or flag changed; every other wholesale
    // change (new data, cancelled updates, emptied) keeps the filter as it was.
    const bool narrowed = items_.filterText() != filterSeen_ || items_.filtered() != filteredSeen_;
    filterSeen_ = items_.filterText();
    filteredSeen_ = items_.filtered();
    if (!narrowed) highest_.reset();
}

void ItemNumbering::insertEnded() {
    const bool inserting = items_.state() == data::DataSetState::Insert;
    // The number of a row whose insert was cancelled is free again, while no later one was taken.
    if (inserting_ && !inserting && insertCancelled_ && highest_ && taken_ == *highest_) --*highest_;
    inserting_ = inserting;
    insertCancelled_ = false;
}

QString ItemNumbering::next() {
    if (!highest_) highest_ = items_.active() ? items_.nextNumber("NRITEMORCEVE") - 1 : 0;
    taken_ = ++*highest_;
    return host::Ajusta(QString::number(*highest_), 10);
}

}  // namespace ore00200
