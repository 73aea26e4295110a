/*
 * Opens the editor dialog on a plain white picture of a chosen size, then resets the view so that
 * viewport and scene coordinates coincide. Tests drive the canvas only through this object: arm()
 * sets the tool in both view and scene, while click(), move() and key() deliver synchronous events
 * to the view's viewport. drawn() and drawnOf() read back what the tools left, in stacking order,
 * without the picture item.
 */
#pragma once

#include "photos/editor/kqrimageeditorgraphicsscene.h"
#include "photos/editor/kqrimageeditorgraphicsview.h"
#include "photos/editor/kqrimageeditorwidget.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// An editor dialog on a white picture whose view shows the scene one to one from its top-left
// corner, so scene points and viewport points are the same, and the mouse and keys that
// reach the view.
class SketchHarness
{
public:
    explicit SketchHarness(QSize size = QSize(600, 400), int imageId = -1, KQRDocument *doc = nullptr,
                           int entryId = 1, int kind = 1)
    {
        // A white fill leaves nothing on the picture that could be mistaken for drawn content.
        QPixmap picture(size);
        picture.fill(Qt::white);
        dialog = std::make_unique<KQRImageEditorWidget>(doc, imageId, entryId, picture, kind);
        dialog->show();
        // QVERIFY returns from the constructor on failure, so oneToOne() is then skipped and
        // coordinate mapping is not reset.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        oneToOne();
    }

    // Top-left alignment, an identity transform and the minimum scroll values together make
    // viewport (0,0) show scene (0,0).
    void oneToOne()
    {
        view()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view()->resetTransform();
        view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->minimum());
        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->minimum());
    }

    KQRImageEditorGraphicsView *view() const { return dialog->view(); }
    KQRImageEditorGraphicsScene *scene() const { return dialog->scene(); }

    // Aborting first drops any shape in progress; the tool must then be set on the view and the
    // rubberband state on the scene, since each keeps its own.
    void arm(int markerType, int rubberband)
    {
        dialog->abortMarkerCreation();
        view()->setMarkerType(markerType);
        scene()->setRubberbandingType(rubberband);
    }

    QPoint toViewport(const QPointF &scenePoint) const { return view()->mapFromScene(scenePoint); }

    void click(const QPointF &scenePoint, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint p = toViewport(scenePoint);
        const QPoint global = view()->viewport()->mapToGlobal(p);
        // The press reports the button as held, while the release reports no buttons, matching a
        // real click.
        QMouseEvent press(QEvent::MouseButtonPress, p, global, button, button, modifiers);
        QApplication::sendEvent(view()->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, global, button, Qt::NoButton, modifiers);
        QApplication::sendEvent(view()->viewport(), &release);
    }

    // A pointer movement without a button, as mouse tracking delivers it.
    void move(const QPointF &scenePoint)
    {
        const QPoint p = toViewport(scenePoint);
        QMouseEvent event(QEvent::MouseMove, p, view()->viewport()->mapToGlobal(p), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &event);
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Focus is set before the key so the view is the focus widget when the key arrives.
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key(key), modifiers);
    }

    // Everything drawn: the items without the picture.
    QList<QGraphicsItem *> drawn() const
    {
        // Ascending order lists lower items first, and items of equal z in the order they were
        // added.
        QList<QGraphicsItem *> items = scene()->items(Qt::AscendingOrder);
        items.removeOne(dialog->pictureGraphicsItem());
        return items;
    }

    template <class T> QList<T *> drawnOf() const
    {
        QList<T *> result;
        for (QGraphicsItem *item : drawn())
            if (auto *t = dynamic_cast<T *>(item))
                result << t;
        return result;
    }

    // Owns the dialog, so it is destroyed together with the harness.
    std::unique_ptr<KQRImageEditorWidget> dialog;
};
