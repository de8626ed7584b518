#pragma once
// Character references of HTML text ("&amp;", "&#8212;", "&#x1F600;"), as
// a browser reads them: the common named ones and every numeric one.
// Unknown names stay as they are written.
#include <QString>
#include <QStringView>

namespace mox {

enum class HtmlTextPlace {
    Text,      // between tags: a few old names also count without ";"
    Attribute, // inside an attribute value: only references ending in ";"
};

QString decodeHtmlEntities(QStringView text, HtmlTextPlace place = HtmlTextPlace::Text);

} // namespace mox
