#pragma once

#include <QWidget>

namespace dk::shell {

// The caption strip across the top of the program's dialogs: the caption in
// white on a dark-to-light gradient.
class GradientTitle : public QWidget {
    Q_OBJECT
public:
    explicit GradientTitle(const QString &caption = {}, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
};

} // namespace dk::shell
