/*
 * Cuts a rectangle out of a freshly drawn page and saves it as a PNG file or puts it on the
 * clipboard. BlockPicture returns a null image for a block off the page, and both outputs ignore
 * such an image.
 */
#include "window/gui/block_picture.h"

#include "files/save_score.h"
#include "model/frame.h"
#include "model/messages.h"
#include "render/gui/picture_file.h"
#include "window/gui/command_context.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRect>
#include <QString>

QImage BlockPicture(ScoreView& view, int shownPage, const Rect& rect)
{
    Rect r = rect;
    NormaliseRect(r);
    // The page as printed ink shows it: drawn again without the editing
    // marks, and the caret put back afterwards.
    const bool caret = view.Pointer() && view.Pointer()->StaveCursorShown();
    view.ShowStaveCursor(false);
    view.Pages()->drawall(shownPage);
    const QImage& page = view.Pages()->PageBitmap();
    // QRect built from two points includes both corners, so left 10 and right 19 give a width of
    // 10 pixels. Clipping to the page keeps copy from adding pixels outside it.
    const QRect area = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).intersected(page.rect());
    QImage picture = area.isEmpty() ? QImage() : page.copy(area);
    if (caret)
        view.ShowStaveCursor(true);
    return picture;
}

bool SaveBlockPicture(const QImage& picture)
{
    if (picture.isNull())
        return false;
    SaveDialogRequest request;
    request.title = "Save the block as a picture";
    request.defaultExtension = "png";
    request.filter = "PNG picture|*.png";
    request.initialFolder = LastSaveFolder;
    std::string name;
    // A cancelled choice returns false without an error box.
    if (!ChooseSaveName(request, name))
        return false;
    std::string error;
    if (!WritePngFile(picture, name, error)) {
        ErrorBox("The picture could not be written to " + name + ".\n\n" + error);
        return false;
    }
    return true;
}

void CopyBlockPictureToClipboard(const QImage& picture)
{
    if (!picture.isNull())
        QGuiApplication::clipboard()->setImage(picture);
}
