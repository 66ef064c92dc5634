#pragma once

#include <QWidget>

class QLabel;

namespace dk::shell {

// The empty view panel of the home state: white, with the home picture, the
// suite's name and tag line centred at the top and the maker's notice along
// the bottom edge.
class HomePanel : public QWidget {
    Q_OBJECT
public:
    explicit HomePanel(QWidget *parent = nullptr);

    void setPictureShown(bool shown);
    bool pictureShown() const { return m_pictureShown; }
    QLabel *mainLabel() const { return m_main; }
    QLabel *copyrightLabel() const { return m_copyright; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QLabel *m_main = nullptr;
    QLabel *m_copyright = nullptr;
    QPixmap m_picture;
    bool m_pictureShown = true;
};

} // namespace dk::shell
