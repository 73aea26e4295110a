// The texts of the welcome page and of the tips.
#include "app/welcome/kqrtipswidget.h"

#include <QLocale>

namespace
{
// The same run of blanks that the translated link lines start with, so the video link lines up
// with them under pre-wrap.
const QString Indent = QStringLiteral("            ");
}

// Builds the entry in three parts: the translated greeting with the first two links, the video
// link, and the closing link. QLocale() here is the application's default locale, not the
// system's, so the video link follows the language the program runs in. The span with the line
// height opens in the first part and closes only in the last, so both parts must keep that
// pairing.
QString KQRTipsWidget::welcomeEntry()
{
    // The blanks indent the links: the page keeps white space (pre-wrap).
    QString entry = tr("<b>Willkommen!</b><br><br>Wie möchten Sie beginnen?<br>"
                       "<span style=\"line-height:1.5\"><br>"
                       "            <a href=\"openDemoProject\">Musterprojekt öffnen</a><br><br>"
                       "            <a href=\"startHelp\">Kurzlehrgang starten</a><br><br>");
    // The video course exists in German only.
    if (QLocale().language() == QLocale::German)
        entry +=
            Indent + QStringLiteral("<a href=\"startYouTube\">Video-Lehrgang öffnen (YouTube)</a><br><br>");
    // The href words sit inside translatable text, yet slot_anchorClicked compares them literally;
    // every catalogue must leave openDemoProject, startHelp and startProgram unchanged or the
    // links stop working.
    entry += tr("            <a href=\"startProgram\">Direkt zum Programm</a></span>");
    return entry;
}

// The tips in display order: index i holds the tip headed Nr. i+1, so index 0 is Nr. 1. The list
// has 21 entries, the value of TipCount. The stored tips/lastShownTip is a position in this list,
// so inserting a tip in the middle shifts what the next run shows after its stored index. Each
// entry is only its bold heading, a line break and the text; page() adds the surrounding HTML.
QStringList KQRTipsWidget::tipEntries()
{
    return {
        tr("<b>Nr. 1:</b><br>Hinweis: Um Hinweise zu dem jeweiligen Eingabefeld zu erhalten, können Sie den "
           "Mauszeiger über das entsprechende Element bewegen, es erscheint dann eine kurze Beschreibung."),
        tr("<b>Nr. 2:</b><br>Als Bauleiter kritisieren Sie oftmals die Arbeit anderer. Kritik ruft jedoch "
           "leicht "
           "Widerstand hervor: Wer sich angegriffen fühlt, verteidigt sich, statt den Fehler zu beheben. "
           "Überlegen "
           "Sie deshalb vorher, wie Sie Ihre Kritik so anbringen, dass sie angenommen werden kann."),
        tr("<b>Nr. 3:</b><br>Müssen Sie deutliche Kritik an der Leistung anderer üben, so tun Sie dies unter "
           "vier "
           "Augen. Kritik vor Kollegen oder Mitarbeitern beschämt den Betroffenen und macht ihn zum Gegner."),
        tr("<b>Nr. 4:</b><br>Um bei erforderlicher Kritik den anderen nicht sofort in eine Abwehrhaltung zu "
           "treiben, beginnen Sie das Gespräch mit ehrlicher Anerkennung dessen, was gut gelungen ist. "
           "Danach wird "
           "Ihre Kritik eher als Hilfe verstanden."),
        tr("<b>Nr. 5:</b><br>Jeder möchte in einer Auseinandersetzung derjenige sein, der Recht behält. "
           "Lassen Sie "
           "Ihrem Gegenüber einen Weg, ohne Gesichtsverlust einzulenken, dann erreichen Sie Ihr Ziel "
           "schneller."),
        tr("<b>Nr. 6:</b><br>Damit bei notwendigen Korrekturen Ihr Gegenüber das Gesicht wahren kann, lassen "
           "Sie "
           "ihn den Fehler möglichst selbst finden. Eine Frage wie „Passt das hier zum Plan?“ führt oft "
           "weiter als "
           "ein Vorwurf."),
        tr("<b>Nr. 7:</b><br>Anordnungen, die den Betroffenen zu einem Mehraufwand veranlassen sollen, "
           "werden nur "
           "befolgt, wenn hinter ihnen erkennbare Autorität steht. Treten Sie bestimmt auf, begründen Sie "
           "die "
           "Anordnung sachlich und halten Sie sie schriftlich fest."),
        tr("<b>Nr. 8:</b><br>Gespräche über Privates, Intimes oder Witzeleien können die Autorität "
           "reduzieren. "
           "Bleiben Sie freundlich, aber wahren Sie auf der Baustelle eine professionelle Distanz."),
        tr("<b>Nr. 9:</b><br>Auf Bildung und akademische Grade kann man zurecht stolz sein. Auf der "
           "Baustelle "
           "versteht man Sie aber nur, wenn Sie die Sprache Ihres Gegenübers sprechen: Passen Sie Ihre "
           "Wortwahl "
           "Ihrem Gesprächspartner an und verzichten Sie auf Fachchinesisch."),
        tr("<b>Nr. 10:</b><br>Sprechen Sie langsam und in kurzen, einfachen Sätzen. Wichtige Anweisungen "
           "geben Sie "
           "zusätzlich schriftlich, damit später niemand behaupten kann, er habe sie nicht verstanden."),
        tr("<b>Nr. 11:</b><br>Ist eine Diskussion unvermeidlich, verzichten Sie auf Formulierungen, die den "
           "anderen "
           "herabwürdigen, wie „Das weiß doch jeder“ oder „Das haben Sie wohl nicht verstanden“. Wer sich "
           "herabgesetzt fühlt, hört nicht mehr zu."),
        tr("<b>Nr. 12:</b><br>Wiederholen Sie Ihre Forderungen, ohne dabei ungehalten oder gar wütend zu "
           "werden. "
           "Ruhige, beharrliche Wiederholung wirkt stärker als ein Wutausbruch, der Ihnen nur als Schwäche "
           "ausgelegt wird."),
        tr("<b>Nr. 13:</b><br>Vergessen Sie Sprichworte wie „Der Klügere gibt nach“. Wer aus Gewohnheit "
           "nachgibt, "
           "lädt dazu ein, es beim nächsten Mal wieder zu versuchen. Bestehen Sie auf dem, was vereinbart "
           "ist."),
        tr("<b>Nr. 14:</b><br>Wenn fremdsprachigen Bautätigen in Anbetracht Ihrer Anweisungen plötzlich die "
           "Deutschkenntnisse verloren gehen, bestehen Sie auf einem deutschsprachigen Ansprechpartner der "
           "Firma, "
           "der Ihre Anweisungen entgegennimmt und weitergibt."),
        tr("<b>Nr. 15:</b><br>Durch Lob können Sie Motivation herbeiführen, wenn es ehrlich gemeint ist und "
           "sich auf "
           "eine bestimmte Leistung bezieht. Ein pauschales „Gut gemacht“ verpufft, ein Lob für die saubere "
           "Ausführung eines bestimmten Details bleibt in Erinnerung."),
        tr("<b>Nr. 16:</b><br>Verstöße gegen Vorschriften werden oft mit der Frage nach dem Sinn der "
           "Vorschrift "
           "begründet. Lassen Sie sich darauf auf der Baustelle nicht ein: Vorschriften gelten und sind dort "
           "nicht "
           "verhandelbar. Über ihren Sinn kann man an anderer Stelle reden."),
        tr("<b>Nr. 17:</b><br>Abweichungen von Vorschriften werden oft über lange Zeiträume mittels "
           "Salami-Taktik "
           "etabliert: Jede einzelne Abweichung scheint geringfügig, in der Summe ist die Vorschrift jedoch "
           "ausgehebelt. Schreiten Sie deshalb schon bei der ersten Abweichung ein."),
        tr("<b>Nr. 18:</b><br>Diskussionen sind zeitraubend und oftmals erfolglos. Geben Sie klare "
           "Anordnungen ohne "
           "lange Kommentare und halten Sie diese im Bautagesbericht fest."),
        tr("<b>Nr. 19:</b><br>Trotz der Rauheit der Baustelle sollte man seinen Mitmenschen stets mit "
           "Höflichkeit "
           "und Achtung begegnen. Ein Gruß, ein Bitte und ein Danke kosten nichts und erleichtern die "
           "Zusammenarbeit erheblich."),
        tr("<b>Nr. 20:</b><br>Bauen Sie Sympathie und Vertrauen auf, indem Sie Gemeinsamkeiten "
           "verdeutlichen, "
           "allen voran das gemeinsame Ziel eines termingerecht und mangelfrei fertiggestellten Bauwerks. "
           "Wer sich "
           "als Teil eines Teams sieht, zieht eher mit."),
        tr("<b>Nr. 21:</b><br>Ist Ihr Gegenüber mit allen Wassern gewaschen, hilft nur gründliche "
           "Vorbereitung: "
           "Kennen Sie Vertrag, Pläne und Vorschriften genau, halten Sie alle Absprachen schriftlich fest "
           "und "
           "lassen Sie sich nicht unter Zeitdruck zu Zugeständnissen drängen."),
    };
}

// Wraps an entry in a fixed rich-text page. The body's 13pt is overridden by the inner span's
// size, and white-space pre-wrap keeps the blanks that indent the welcome links.
QString KQRTipsWidget::page(const QString &entry, bool welcomePage)
{
    static const QString Page = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-size:13pt; font-weight:400; font-style:normal;\">\n"
        "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; "
        "text-indent:0px;\"><span style=\" font-size:%1pt;\">%2</span></p></body></html>");
    // arg fills the lowest-numbered marker left each time: the size goes into %1, then the entry
    // into %2. Because the entry is inserted last, percent signs in its text are never replaced.
    // Welcome page 19pt, tips 18pt.
    return Page.arg(welcomePage ? 19 : 18).arg(entry);
}
