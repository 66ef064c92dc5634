#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace dk::viewkit {

// Widgets closed for good (the views the shell unloads at the program's end,
// before a repair or an import, or a view that closes itself). Nothing in
// them acts on its way out: from the making of this object until its end
// none of their widgets hears of losing the focus or of being hidden, so
// that no box settles what it holds (a number typed and not entered is
// neither shown nor said to be not on file), and the focus is taken out of
// them at once. At its end they are deleted, the signals of their widgets
// cut from them first, so that no signal reaches one of them half destroyed:
// at once, or, for a widget that asked to be closed from its own code, once
// that code has run (hidden and without the focus until then).
class ClosingWidgets : public QObject {
public:
    enum class Deletion { Now, Later };

    explicit ClosingWidgets(const QList<QWidget *> &widgets, Deletion deletion = Deletion::Now);
    ~ClosingWidgets() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isClosing(const QObject *o) const;

    QList<QPointer<QWidget>> m_widgets;
    Deletion m_deletion;
};

} // namespace dk::viewkit
