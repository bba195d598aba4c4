// The widget layer's components, by the names scene files use: RectTransform, Canvas, Image, Text, Button,
// InputGroup, Mask, ScrollView (and Camera, which world-space canvases name); and the animatable widget
// properties "anchoredPosition" and "sizeDelta", which lay the widget out as they are written.
#pragma once

class Registry;

void registerUiTypes(Registry& registry);
