/*
 * Moves the cursor of a data source with four buttons and shows one field of the current row. A
 * click runs press, which moves the record set; the source's signals then lead to refresh, which
 * works out the buttons and the caption afresh from the record set. No position is stored here, so
 * moves made elsewhere show up in the same way. The caption's minimum width is worked out
 * separately, whenever its font or style changes.
 */
#include "host/forms/dbnavigator.h"

#include "host/controls/datasource.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace host {

namespace {

struct ButtonLook {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};

// The order must match the Button enum: the constructor casts the index into this table to a
// Button, and button() uses the enum value as an index into buttons_.
constexpr ButtonLook looks[] = {
    {"btnPrimeiro", "Primeiro", QStyle::SP_MediaSkipBackward},
    {"btnAnterior", "Anterior", QStyle::SP_MediaSeekBackward},
    {"btnProximo", "Próximo", QStyle::SP_MediaSeekForward},
    {"btnUltimo", "Último", QStyle::SP_MediaSkipForward},
};

}  // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(looks[i].name));
        button->setToolTip(QString::fromUtf8(looks[i].hint));
        button->setAccessibleName(button->toolTip());
        button->setIcon(style()->standardIcon(looks[i].icon));
        button->setAutoRaise(true);
        // A click leaves the keyboard focus in the control the user was working in.
        button->setFocusPolicy(Qt::NoFocus);
        const auto which = static_cast<Button>(i);
        connect(button, &QToolButton::clicked, this, [this, which] { press(which); });
        layout->addWidget(button);
        buttons_[i] = button;
    }
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lblNavegador"));
    caption_->setFrameShape(QFrame::StyledPanel);
    caption_->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(caption_, 1);
    // Runs after the frame is set, because the frame's width is part of the calculation.
    sizeCaption();
    refresh();
}

void DBNavigator::sizeCaption()
{
    // A framed label indents its text by half an "x" unless told otherwise.
    const QFontMetrics metrics = caption_->fontMetrics();
    const int indent = caption_->indent() >= 0 ? caption_->indent()
                       : caption_->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2
                                                    : 0;
    const int border = caption_->frameWidth() + caption_->margin() + indent;
    // With an average character of 7 pixels, an "x" of 6, a frame of 1 and no margin, the indent
    // is 3 and the border 4, giving 40 * 7 + 2 * 4 + 2 = 290 pixels.
    caption_->setMinimumWidth(captionChars * metrics.averageCharWidth() + 2 * border + 2);
}

void DBNavigator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        sizeCaption();
}

void DBNavigator::setDataSource(DataSource* source)
{
    // Setting the same source again must not connect the signals twice.
    if (source_ == source)
        return;
    // Drops every connection from the old source to this widget, including the one to its
    // destroyed signal, so its later end cannot clear the new source.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataSource::stateChanged, this, &DBNavigator::refresh);
        connect(source_, &DataSource::dataChanged, this, &DBNavigator::refresh);
        connect(source_, &DataSource::scrolled, this, &DBNavigator::refresh);
        // The pointer is cleared before refresh, which would otherwise call into a source that is
        // being destroyed.
        connect(source_, &QObject::destroyed, this, [this] {
            source_ = nullptr;
            refresh();
        });
    }
    refresh();
}

void DBNavigator::setCaptionField(const QString& fieldName)
{
    captionField_ = fieldName;
    refresh();
}

QString DBNavigator::caption() const
{
    return caption_->text();
}

QToolButton* DBNavigator::button(Button which) const
{
    return buttons_[static_cast<int>(which)];
}

// Without a usable source nothing moves and clicked is not emitted. Otherwise clicked comes after
// the move, so its listeners find the cursor on the new row.
void DBNavigator::press(Button which)
{
    if (!source_ || !source_->usable())
        return;
    data::RecordSet& rs = *source_->dataSet();
    switch (which) {
    case Button::First: rs.first(); break;
    case Button::Prior: rs.prior(); break;
    case Button::Next: rs.next(); break;
    case Button::Last: rs.last(); break;
    }
    emit clicked(which);
}

void DBNavigator::refresh()
{
    // Without a usable, non-empty record set rs is null, which turns all four buttons off and
    // clears the caption. While editing only the buttons go off; the caption stays.
    const bool usable = source_ && source_->usable() && !source_->dataSet()->isEmpty();
    data::RecordSet* rs = usable ? source_->dataSet() : nullptr;
    const bool browsing = rs && !rs->editing();
    const int row = rs ? rs->recNo() : -1;
    const int last = rs ? rs->recordCount() - 1 : -1;
    // Rows count from 0: of five rows, row 0 turns the first two buttons off and row 4 the last
    // two, and a single row turns off all four.
    buttons_[0]->setEnabled(browsing && row > 0);
    buttons_[1]->setEnabled(browsing && row > 0);
    buttons_[2]->setEnabled(browsing && row < last);
    buttons_[3]->setEnabled(browsing && row < last);

    QString text;
    if (rs && !captionField_.isEmpty()) {
        // A field name the record set does not know gives an empty caption instead of an error.
        if (data::Field* field = rs->findField(captionField_.toStdString()))
            text = QString::fromStdString(field->displayText());
    }
    caption_->setText(text);
    caption_->setToolTip(text);
}

}  // namespace host
