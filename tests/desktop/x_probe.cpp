/*
 * Implements XProbe over an xcb connection of its own. The constructor connects to the display
 * named by the environment and finds the screen it names. The methods here then use that
 * connection and screen without checking them, so callers check Connected() first. Each request
 * that has a reply is waited on at once, and Hold frees the reply on every return path. Requests
 * with no reply end with xcb_flush, so the server has them before the method returns.
 * StartFakeCompositor keeps its window so that StopFakeCompositor can destroy it.
 */
#include "x_probe.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

// xcb hands each reply over in memory the caller must release with free; this owner does so when
// it goes out of scope.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> Hold(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

}  // namespace

XProbe::XProbe() {
    int screenNumber = 0;
    // A null display name means the DISPLAY variable; screenNumber receives that display's screen,
    // e.g. 1 for ":0.1".
    xcb_connection_t* made = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected; connection stays null, so Connected() is false.
    if (xcb_connection_has_error(made)) {
        xcb_disconnect(made);
        return;
    }
    connection = made;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps through the roots to the chosen screen: ":0.1" takes one step from the first root.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    screen = it.data;
}

XProbe::~XProbe() {
    if (connection) xcb_disconnect(connection);
}

void XProbe::SetRootColour(std::uint32_t rgb) {
    const std::uint32_t values[] = {rgb};
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, values);
    // Changing the background does not repaint; clearing with width and height 0 covers the root
    // to its edges and paints the new colour.
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    xcb_flush(connection);
}

XProbe::Rect XProbe::WindowRect(xcb_window_t window) {
    auto geometry =
        Hold(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // Geometry gives x and y relative to the parent, which can be a window manager's frame;
    // translating (0, 0) into root coordinates gives the place on the screen.
    auto place = Hold(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr));
    // If either reply is missing, the Rect is all zero.
    if (!geometry || !place) return {};
    return {place->dst_x, place->dst_y, geometry->width, geometry->height};
}

XProbe::Rect XProbe::RootRect() {
    return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
}

void XProbe::ResizeWindow(xcb_window_t window, int width, int height) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

std::uint32_t XProbe::ScreenPixel(int x, int y) {
    // A 1x1 Z-pixmap read of the root, all planes (~0u).
    auto image = Hold(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr));
    // 0xFFFFFFFF lies outside 0xRRGGBB, so it matches no real colour; fewer than 4 bytes hold no
    // whole pixel.
    if (!image || xcb_get_image_data_length(image.get()) < 4) return 0xFFFFFFFFu;
    // Bytes 0x33, 0x22, 0x11 give 0x112233.
    const std::uint8_t* data = xcb_get_image_data(image.get());
    // 24-bit depth in 32-bit pixels, least significant byte first: blue, green, red.
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16);
}

std::vector<std::uint32_t> XProbe::ScreenPixels(int x, int y, int width, int height) {
    auto image = Hold(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    // Counted in size_t so the product does not overflow int: 100 by 50 is 5000 pixels and needs
    // 20000 bytes.
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (!image || std::size_t(xcb_get_image_data_length(image.get())) < count * 4) return {};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    std::vector<std::uint32_t> pixels(count);
    // As ScreenPixel: blue, green, red in each 32-bit pixel.
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<std::uint32_t>(data[4 * i]) |
                    (static_cast<std::uint32_t>(data[4 * i + 1]) << 8) |
                    (static_cast<std::uint32_t>(data[4 * i + 2]) << 16);
    return pixels;
}

xcb_atom_t XProbe::Atom(const std::string& name) {
    // only_if_exists is 0, so an unknown name is created rather than answered with XCB_NONE.
    auto reply = Hold(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string XProbe::AtomName(xcb_atom_t atom) {
    auto reply =
        Hold(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply) return {};
    // The name in the reply has no terminating NUL; its length comes from the reply.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::vector<std::uint32_t> XProbe::Cardinals(xcb_window_t window, const std::string& property) {
    // Icons can be large: up to 4 M items.
    auto reply =
        Hold(xcb_get_property_reply(connection,
                                    xcb_get_property(connection, 0, window, Atom(property),
                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 22),
                                    nullptr));
    // Only format 32 is read; a property kept in 8 or 16-bit items gives an empty vector.
    if (!reply || reply->format != 32) return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, hence the division: 12 bytes are 3 items.
    return std::vector<std::uint32_t>(items,
                                      items + xcb_get_property_value_length(reply.get()) / 4);
}

std::string XProbe::Bytes(xcb_window_t window, const std::string& property) {
    // The length asked for is 4096 32-bit units, so at most 16384 bytes come back; only format 8
    // is read.
    auto reply = Hold(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply || reply->format != 8) return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<xcb_window_t> XProbe::TopLevelsOfClass(const std::string& className) {
    std::vector<xcb_window_t> found;
    auto tree =
        Hold(xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr));
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Only direct children of the root are examined.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = Hold(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        // Unmapped windows, and mapped ones with an unmapped ancestor, are skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const std::string wmClass = Bytes(children[i], "WM_CLASS");
        // WM_CLASS holds instance and class, each ending in NUL, e.g. "player\0Player\0".
        const std::size_t split = wmClass.find('\0');
        // c_str() stops at the class's own NUL, so "Player" is compared without the trailing byte.
        if (split != std::string::npos && wmClass.substr(split + 1).c_str() == className) {
            found.push_back(children[i]);
        }
    }
    return found;
}

xcb_window_t XProbe::TopmostWindow() {
    auto tree =
        Hold(xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr));
    if (!tree) return XCB_NONE;
    // Children come bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Counting down from the last child starts at the top of the stacking order.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        auto attributes = Hold(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return children[i];
    }
    return XCB_NONE;
}

xcb_window_t XProbe::InputFocus() {
    auto focus =
        Hold(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return focus ? focus->focus : XCB_NONE;
}

xcb_window_t XProbe::MakeFocusedWindow() {
    // The id comes from the probe's own connection, so the server removes the window when that
    // connection closes.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection, window);
    // POINTER_ROOT is where the focus reverts if this window is unmapped.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
    return window;
}

void XProbe::MovePointer(int x, int y) {
    // For a motion event, detail 0 makes the coordinates absolute on the given root.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_flush(connection);
}

void XProbe::PressLeft() {
    // Detail 1 is button 1, the left button; the XTest window and coordinates are unused for
    // buttons.
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

void XProbe::ReleaseLeft() {
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

void XProbe::StartFakeCompositor() {
    // An input-only 1x1 window at (-1, -1) draws nothing; it exists only to own the selection.
    compositorWindow = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, compositorWindow, screen->root, -1, -1, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Owning _NET_WM_CM_S0 tells clients that a compositing manager runs on screen 0.
    xcb_set_selection_owner(connection, compositorWindow, Atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void XProbe::StopFakeCompositor() {
    // The selection goes with its window, as when a compositor exits.
    if (compositorWindow != XCB_NONE) xcb_destroy_window(connection, compositorWindow);
    // Reset, so a second Stop destroys nothing.
    compositorWindow = XCB_NONE;
    xcb_flush(connection);
}
