#pragma once
// The masked edit: a BoundLineEdit with its own mask (the `editMask` property), bound or not.

#include "host/controls/bound_line_edit.h"

namespace host {

class MaskEdit : public BoundLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);
};

}  // namespace host
