// The browser backend for tests: a blank widget that records the addresses it is sent to.
#include "BrowserViewNull.h"

#include "WebAddress.h"

#include <QMouseEvent>
#include <QWidget>

namespace {
// Built on first use and shared by all null views, so addresses stay listed after their view is
// destroyed.
std::vector<std::string>& VisitedList()
{
    static std::vector<std::string> visited;
    return visited;
}
}  // namespace

class CBrowserViewNull::CPageWidget : public QWidget {
public:
    explicit CPageWidget(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        setPalette(colours);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    // Qt sends a double click's second press as this event, so one double click adds 2 to the
    // count.
    void mouseDoubleClickEvent(QMouseEvent*) override { ++presses; }
};

CBrowserViewNull::CBrowserViewNull(QWidget* parent) : m_page(new CPageWidget(parent))
{
    m_widget = m_page;
}

CBrowserViewNull::~CBrowserViewNull()
{
    // Deletes nothing when the parent already destroyed the page, since the guarded pointer is
    // then null.
    delete m_widget.data();
}

bool CBrowserViewNull::Navigate(const std::string& address)
{
    std::string page;
    if (!PageAddress(address, &page))
        return false;
    // Keeps the address as given, not the form in page; "" is accepted and recorded too, while a
    // refused address changes nothing.
    m_address = address;
    m_addresses.push_back(address);
    VisitedList().push_back(address);
    return true;
}

QWidget* CBrowserViewNull::Widget()
{
    return m_widget.data();
}

int CBrowserViewNull::MousePresses() const
{
    // m_page is a plain pointer that dangles once the parent deletes the widget, so m_widget is
    // tested first.
    return m_widget ? m_page->presses : 0;
}

const std::vector<std::string>& CBrowserViewNull::Visited()
{
    return VisitedList();
}

void CBrowserViewNull::ClearVisited()
{
    VisitedList().clear();
}
