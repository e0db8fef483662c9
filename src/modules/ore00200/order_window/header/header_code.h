#pragma once
// What the header's code validators and search buttons share. A code lives in a header field and
// is typed in a bound edit; its validator pads the code in the field, refuses an empty one when it
// is required, looks it up and copies what it found. A name never outlives its code: a code the
// look-up does not find leaves its name empty. Validators read the header's fields, never the
// focus, so the header's pre-post checks can run them wherever the focus is; any failure puts
// the focus on the code's edit (its page in front) and goes on to the caller.

#include <QString>

#include <functional>
#include <initializer_list>

namespace data {
class RecordSet;
}

namespace host {
class BoundLineEdit;
}

namespace ore00200 {

struct EncomendaContext;

/// One code of the header as its validator sees it.
struct HeaderCode {
    host::BoundLineEdit* edit;  ///< where the code is typed; the focus returns here on failure
    const char* field;          ///< the header field holding the code
    const char* nameField;      ///< its name, emptied when the code is unknown; nullptr for none
    int width;                  ///< the code is padded with zeros to this width; 0 for no padding
    const char* emptyKey;       ///< raised for an empty code when the code is required
    const char* unknownKey;     ///< raised when the look-up finds nothing
};

/// Runs the steps every header code's validator shares, on the header being edited: pads the
/// code in its field, then for an empty code raises `emptyKey` when `required` (else accepts
/// it), else calls `lookUp` with the code, which copies what it found and answers whether the
/// code exists; an unknown code empties its name and raises `unknownKey`.
void checkHeaderCode(EncomendaContext& context, const HeaderCode& code, bool required,
                     const std::function<bool(const QString& code)>& lookUp);

/// A header field as text, without trailing blanks.
QString headerText(const EncomendaContext& context, const char* field);

/// A header field and the field of a chosen row it takes its value from.
struct FieldCopy {
    const char* header;
    const char* chosen;
};

/// What a search button does with the row chosen in its list: a browsing header goes into edit,
/// then each header field takes its value from the chosen row, in the order given (codes before
/// their names and before the codes below them, so that no clearing reaction undoes a copy).
void copyChosenRow(EncomendaContext& context, const data::RecordSet& chosen, std::initializer_list<FieldCopy> fields);

}  // namespace ore00200
