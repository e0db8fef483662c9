/*
 * Chooses which rows of a record set are visible and finds a visible row by field values. Both
 * parts share the implementation's list of visible row indices: refiltering rebuilds it and puts
 * the cursor at its start, while a search walks it in order and stops at the first match.
 * Observers are notified before the afterScroll event runs, once the cursor and the bof/eof flags
 * already agree.
 */
#include "record_set.h"

#include "messages.h"
#include "record_set_impl.h"
#include "text_util.h"

namespace data {

// ---- filter

void RecordSet::setFilter(std::string text)
{
    // Compiled into a local first: if compile() or post() throws, the old text and the old filter
    // both stay in place.
    std::optional<Filter> compiled;
    if (!text.empty() && !fields_.empty())
        compiled.emplace(Filter::compile(text, *d_->layout));
    if (active() && filtered_)
        post();
    filterText_ = std::move(text);
    d_->filter = std::move(compiled);
    if (active() && filtered_)
        applyFilter();
}

void RecordSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    if (active())
        post();
    filtered_ = on;
    if (active())
        applyFilter();
}

void RecordSet::applyFilter()
{
    d_->refilter();
    // With no visible row the cursor is -1 and bof_ and eof_ are both true; with three it is 0 and
    // only bof_ is true.
    d_->setCursor(d_->visible.empty() ? -1 : 0);
    bof_ = true;
    eof_ = d_->visible.empty();
    d_->notify(Notification::DataReplaced);
    d_->runEvent(afterScroll);
}

// ---- locate

bool RecordSet::locate(std::string_view fieldNames, std::span<const Value> values, LocateOptions options)
{
    d_->requireActive();
    std::vector<Field*> keys;
    std::size_t start = 0;
    // The <= lets the last name through: "A;B" gives ends 1 and 3, then start 4 stops the loop.
    // Empty pieces, as in "A;;B", add no key.
    while (start <= fieldNames.size()) {
        const std::size_t end = std::min(fieldNames.find(';', start), fieldNames.size());
        const std::string_view name = text_util::trimmed(fieldNames.substr(start, end - start));
        if (!name.empty())
            keys.push_back(&field(name));
        start = end + 1;
    }
    if (keys.empty() || keys.size() != values.size())
        throw DataError(messages::locateValues(fieldNames, keys.size(), values.size()));
    // Converted before post(), so an unusable value throws with nothing posted, and non-text cells
    // compare with a value of their own kind.
    std::vector<Value> wanted;
    for (std::size_t i = 0; i < keys.size(); ++i)
        wanted.push_back(convertToField(keys[i]->def_, values[i]));
    post();

    const RowLayout& layout = *d_->layout;
    auto textOf = [](const Value& v) { return v.isNull() ? std::string_view() : std::string_view(v.text()); };
    auto textMatches = [&](std::string_view cell, std::string_view want) {
        // Blanks that pad fixed-length text must not prevent a match. Null counts as empty text,
        // and with partialKey an empty wanted text matches every cell.
        cell = text_util::withoutTrailingBlanks(cell);
        want = text_util::withoutTrailingBlanks(want);
        if (options.partialKey)
            return options.caseInsensitive ? text_util::startsWithIgnoringCase(cell, want) : cell.substr(0, want.size()) == want;
        return options.caseInsensitive ? text_util::equalsIgnoringCase(cell, want) : cell == want;
    };
    const int count = static_cast<int>(d_->visible.size());
    for (int position = 0; position < count; ++position) {
        const Row& row = d_->rows[d_->visible[static_cast<std::size_t>(position)]];
        bool all = true;
        for (std::size_t k = 0; k < keys.size() && all; ++k) {
            const Field& f = *keys[k];
            if (f.storage_ >= 0 && f.def_.isText()) {
                // Stored text straight from the row: no Value per cell.
                all = textMatches(row.text(layout, static_cast<std::size_t>(f.storage_)), textOf(wanted[k]));
            } else {
                const Value cell = valueAt(position, f.index_);
                all = f.def_.isText() ? textMatches(textOf(cell), textOf(wanted[k])) : cell == wanted[k];
            }
        }
        if (all) {
            d_->setCursor(position);
            bof_ = eof_ = false;
            d_->notify(Notification::Scrolled, cursor_);
            d_->runEvent(afterScroll);
            return true;
        }
    }
    return false;
}

}  // namespace data
