#pragma once

// Mouse editing: the page image's button and move events, by edit mode.

class QMouseEvent;
class TMDIChild;

// Positions are page-image pixels (the event's position on the image).
void MainImageMouseDown(TMDIChild& window, QMouseEvent& event);
void MainImageMouseMove(TMDIChild& window, QMouseEvent& event);
void MainImageMouseUp(TMDIChild& window, QMouseEvent& event);
void MainImageDblClick(TMDIChild& window, QMouseEvent& event);
