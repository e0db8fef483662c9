#pragma once
// The bound edit: a BoundLineEdit whose mask and maximum length come from its field.

#include "host/controls/bound_line_edit.h"

namespace host {

class DBEdit : public BoundLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
};

}  // namespace host
