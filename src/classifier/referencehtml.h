#pragma once

#include "classifier/codereferences.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

namespace ravk
{

// Rich text for the text viewers and the description grid (QTextBrowser, QLabel): the links
// show in the palette's link colour, underlined, and a click reports the link, from which
// codeFromLink() gives the code to find.

// The link target of a code: "code:" and the code, percent-encoded (codes may hold blanks).
QString codeLinkHref(const QString& code);
// The code a clicked link names; empty for any other link.
QString codeFromLink(const QUrl& link);

// `text` as rich text: HTML-escaped, blanks and tabs kept, each line break a <br>, and each
// reference (from CodeReferenceFinder::find on this very text) an anchor around the words as
// written. References that overlap an earlier one or fall outside the text are left as text.
QString referencesHtml(QStringView text, const QList<CodeReference>& references);

// "Ссылки на этот код: " and a link to each code, separated by ", "; empty for no codes.
QString referrersHtml(const QStringList& codes);

} // namespace ravk
