// The baseline of the cold-start benchmark: a bare GTK window with a WebKitGTK view that shows one static page,
// titled like the application and drivable by the same WebDriver harness. Nothing else: no engine, no assets.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>Varlune</title></head>"
    "<body><div class=\"script-editor__content\">INT. BASELINE - DAY</div></body></html>";

WebKitWebView* handOverView(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(handOverView), view);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Varlune");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  const bool automation = std::getenv("VARLUNE_ALLOW_AUTOMATION") != nullptr;
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), view);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                     gtk_widget_destroy(GTK_WIDGET(window));
                   }),
                   window);
  webkit_web_view_load_html(view, kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
