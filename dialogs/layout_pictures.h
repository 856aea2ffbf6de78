#pragma once

// The small diagrams of the layout change and the cut-off dialogs: a plate
// (the printable area of the paper, its right edge in red) with a few
// systems of staves, bar lines and notes, drawn here so that they follow
// the dialog's colours and need no bitmap files.

#include <QImage>

// The pictures of the layout change choices:
//   0 the music on the narrower plate, the staves reaching its edge;
//   1 the wider plate, the staves as long as before;
//   2 the wider plate, the staves extended, the music where it was;
//   3 the staves extended and the music spread over them;
//   4 the staves extended and the music reflowed into fewer systems.
// Any other number draws an empty plate.
QImage LayoutChangePicture(int picture);

// The pictures of the cut-off choices on a narrower plate:
//   0 the staves overhanging the plate's edge;
//   1 the staves cut near the edge;
//   2 the staves cut just after their rightmost object.
QImage CutoffPicture(int picture);
