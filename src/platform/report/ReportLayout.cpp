#include "ReportLayout.h"
#include "LayoutComposer.h"

namespace dk::report {

namespace {

constexpr double kGroupGap = 5.0;   // above a group header that follows another group

} // namespace

// A detail row where it stands on its page.
struct PlacedRow {
    int row = 0;
    double top = 0;
    double height = 0;
    bool stripe = false;
};

// A page as it is cut: its lines, rules and headings, and the detail rows
// whose cells are made when the page is painted.
struct LayoutPage {
    QVector<LayoutItem> items;
    QVector<PlacedRow> rows;
};

namespace {

// Cuts the report into pages: places the page headers and footers, the
// group headers and footers with their totals, and the detail rows, and
// repeats the headers of the groups a page continues.
class Paginator {
public:
    explicit Paginator(const LayoutComposer &c)
        : c(c), t(c.content().tmpl), d(c.content().data), m_groupRow(t.groups.size(), 0)
    {
    }

    QVector<LayoutPage> run()
    {
        const TextScope firstRow{d.rows.isEmpty() ? nullptr : &d.rows.first(), nullptr};
        m_footerHeight = c.lines(t.pageFooter, firstRow).height;
        startPage();

        const int groups = t.groups.size();
        int detailNo = 0;
        m_grandTotals = c.walkGroups(
            [&](int g, int lastRow, const ReportTotals &totals) {
                // A page that a footer opens is headed by the row that ends
                // the footer's group.
                if (lastRow + 1 < d.rows.size())
                    m_pageRow = &d.rows[lastRow + 1];
                place(c.lines(t.groups[g].footer, TextScope{&d.rows[lastRow], &totals}));
                m_open = g;
            },
            [&](int r) {
                const QVariantList &row = d.rows[r];
                m_pageRow = &row;
                const int start = c.groupStart(r);
                // The headers of the groups the row starts stay with its first line.
                QVector<LayoutBlock> headers;
                double keep = t.details ? c.rowHeight(r) : 0;
                for (int g = start; g < groups; ++g) {
                    headers << c.lines(t.groups[g].header, TextScope{&row, nullptr}, false, r > 0 ? kGroupGap : 0);
                    keep += headers.last().height;
                }
                for (int g = start; g < groups; ++g) {
                    if (t.groups[g].newPage && r > 0 && m_bodyUsed)
                        newPage();
                    const LayoutBlock &h = headers[g - start];
                    keep -= h.height;
                    if (!h.items.isEmpty() || h.height > 0)
                        place(h, keep);
                    m_groupRow[g] = r;
                    m_open = g + 1;
                }
                if (t.details)
                    placeRow(r, t.stripe.isValid() && detailNo++ % 2 == 1);
            });
        m_grand = &m_grandTotals;
        m_last = d.rows.isEmpty() ? nullptr : &d.rows.last();
        // A report without rows says so where the template has words for it.
        const QList<LineDef> &footer = d.rows.isEmpty() && !t.noRows.isEmpty() ? t.noRows : t.reportFooter;
        if (!footer.isEmpty())
            place(c.lines(footer, TextScope{m_last, m_grand}));
        finishPage();
        return std::move(m_pages);
    }

private:
    QVector<LayoutItem> &items() { return m_pages.last().items; }

    void add(const LayoutBlock &b, double y)
    {
        for (LayoutItem it : b.items) {
            it.rect.translate(0, y);
            items() << it;
        }
    }

    void startPage()
    {
        m_pages.append(LayoutPage());
        m_y = 0;
        // Page headers show the row the page begins with.
        const TextScope first{m_pageRow ? m_pageRow : (d.rows.isEmpty() ? nullptr : &d.rows.first()), nullptr};
        auto put = [this](const LayoutBlock &b) {
            add(b, m_y);
            m_y += b.height;
        };
        if (m_pages.size() == 1)
            put(c.lines(t.reportHeader, first));
        put(c.lines(t.pageHeader, first));
        put(c.columnHeadings());
        // A page that opens inside groups repeats their headers.
        for (int g = 0; g < m_open; ++g)
            put(c.lines(t.groups[g].header, TextScope{&d.rows[m_groupRow[g]], nullptr}, true));
        m_bodyUsed = false;
    }

    void finishPage()
    {
        const LayoutBlock footer = c.lines(t.pageFooter, TextScope{m_last, m_grand});
        add(footer, c.height() - footer.height);
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    bool fits(double height, double keep) const { return !m_bodyUsed || m_y + height + keep <= c.height() - m_footerHeight; }

    void place(const LayoutBlock &b, double keep = 0)
    {
        if (b.items.isEmpty() && b.height <= 0)
            return;
        if (!fits(b.height, keep))
            newPage();
        add(b, m_y);
        m_y += b.height;
        m_bodyUsed = true;
    }

    void placeRow(int r, bool stripe)
    {
        const double h = c.rowHeight(r);
        if (!fits(h, 0))
            newPage();
        m_pages.last().rows << PlacedRow{r, m_y, h, stripe};
        m_y += h;
        m_bodyUsed = true;
    }

    const LayoutComposer &c;
    const ReportTemplate &t;
    const ReportData &d;
    QVector<LayoutPage> m_pages;
    QVector<int> m_groupRow;   // the first row of each open group
    int m_open = 0;            // the groups open: their headers are placed, their footers not yet
    double m_y = 0, m_footerHeight = 0;
    bool m_bodyUsed = false;
    ReportTotals m_grandTotals;
    const ReportTotals *m_grand = nullptr; // once every row is placed
    const QVariantList *m_last = nullptr;
    const QVariantList *m_pageRow = nullptr;
};

} // namespace

ReportLayout::ReportLayout(const ReportContent &content, const QSizeF &printable)
    : m_composer(std::make_unique<LayoutComposer>(content, printable)),
      m_pages(std::make_unique<QVector<LayoutPage>>(Paginator(*m_composer).run()))
{
}

ReportLayout::ReportLayout(ReportLayout &&) noexcept = default;
ReportLayout &ReportLayout::operator=(ReportLayout &&) noexcept = default;
ReportLayout::~ReportLayout() = default;

int ReportLayout::pageCount() const
{
    return m_pages->size();
}

QVector<LayoutItem> ReportLayout::pageItems(int page) const
{
    const LayoutPage &p = (*m_pages)[page];
    QVector<LayoutItem> out;
    out.reserve(p.items.size() + p.rows.size() * (m_composer->content().tmpl.columns.size() + 1));
    for (const PlacedRow &r : p.rows)
        if (r.stripe) {
            LayoutItem f;
            f.kind = LayoutItem::Kind::Fill;
            f.rect = QRectF(0, r.top, m_composer->width(), r.height);
            f.color = m_composer->content().tmpl.stripe;
            out << f;
        }
    out += p.items;
    for (const PlacedRow &r : p.rows)
        m_composer->addRow(r.row, r.top, out);
    return out;
}

const QVector<StyleDef> &ReportLayout::styles() const
{
    return m_composer->styles();
}

QString ReportLayout::fontFamily() const
{
    return m_composer->content().tmpl.fontFamily;
}

double ReportLayout::scale() const
{
    return m_composer->scale();
}

QChar pageMark()
{
    return QChar(0xE001);
}

QChar pagesMark()
{
    return QChar(0xE000);
}

QFont reportFont(const QString &family, const StyleDef &style)
{
    QFont f(family);
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QFont layoutFont(const QString &family, const StyleDef &style)
{
    QFont f = reportFont(family, style);
    f.setPixelSize(qMax(1, qRound(style.size * kLayoutDpi / 72.0)));
    return f;
}

ReportLayout layoutReport(const ReportContent &content, const QSizeF &printable)
{
    return ReportLayout(content, printable);
}

} // namespace dk::report
