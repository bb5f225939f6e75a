// The backend choice behind CreateBrowserView: the null backend unless a program chose another.
#include "BrowserView.h"

#include "BrowserViewNull.h"

namespace {
BrowserViewFactory& Factory()
{
    static BrowserViewFactory factory;
    return factory;
}
}  // namespace

std::unique_ptr<IBrowserView> CreateBrowserView(QWidget* parent)
{
    if (Factory())
        return Factory()(parent);
    return std::make_unique<CBrowserViewNull>(parent);
}

void SetBrowserViewFactory(BrowserViewFactory factory)
{
    Factory() = std::move(factory);
}
