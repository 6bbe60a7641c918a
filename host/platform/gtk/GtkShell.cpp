// The desktop shell on Linux: a GTK 3 window holding a WebKitGTK view. Every GTK and WebKit call of the host lives
// in this folder. The interface is served through the custom scheme (secure and CORS-enabled, so module scripts
// load; not local, which would break them), bridge calls arrive through the script message handler with reply and
// are answered when the engine's loop has the answer, and engine events are delivered by evaluating a call of the
// page's event function on the window's thread.
#include "host/platform/DesktopShell.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace varlune::host {
namespace {

// What outlives the window while answers and events are still on their way from the engine's loop.
struct ViewHandle {
  std::mutex mutex;
  WebKitWebView* view = nullptr;  // null once the window is gone
};

struct Shell {
  const ShellOptions* options = nullptr;
  const ShellHooks* hooks = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::shared_ptr<ViewHandle> handle = std::make_shared<ViewHandle>();
  guint measureSource = 0;
  // Closing: the page is asked to save first; the window goes when it has answered or the wait is over.
  bool closeRequested = false;
  guint closeTimer = 0;
  GCancellable* closeCancel = nullptr;
  // The page's process died and the page is loading again.
  bool recovering = false;
};

// Runs a task on the window's thread (the default main context) from any thread.
void onMainThread(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

class GtkWindowControls final : public WindowControls {
 public:
  explicit GtkWindowControls(GtkWindow* window) : window_(window) {}

  std::vector<Rect> monitors() override {
    std::vector<Rect> result;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area;
      gdk_monitor_get_geometry(monitor, &area);
      const int scale = gdk_monitor_get_scale_factor(monitor);
      result.push_back({std::int64_t{area.x} * scale, std::int64_t{area.y} * scale,
                        std::int64_t{area.width} * scale, std::int64_t{area.height} * scale});
    }
    return result;
  }
  void setDecorated(bool decorated) override { gtk_window_set_decorated(window_, decorated); }
  void move(std::int32_t x, std::int32_t y) override { gtk_window_move(window_, x / scale(), y / scale()); }
  void resize(std::uint32_t width, std::uint32_t height) override {
    gtk_window_resize(window_, static_cast<int>(width) / scale(), static_cast<int>(height) / scale());
  }
  void maximize() override { gtk_window_maximize(window_); }
  void setFullscreen(bool fullscreen) override {
    if (fullscreen) gtk_window_fullscreen(window_);
  }
  void show() override {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
  }

 private:
  int scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }
  GtkWindow* window_;
};

// Measured from the window itself: a configure event does not always arrive before the window closes.
LiveWindow measure(GtkWindow* window) {
  LiveWindow live;
  const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  live.x = x * scale;
  live.y = y * scale;
  live.width = static_cast<std::uint32_t>(std::max(0, width * scale));
  live.height = static_cast<std::uint32_t>(std::max(0, height * scale));
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window)); surface != nullptr) {
    const GdkWindowState state = gdk_window_get_state(surface);
    live.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    live.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    live.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  live.decorated = gtk_window_get_decorated(window);
  live.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  return live;
}

// Geometry changes come in bursts; measure once the burst has been handled, when the window's state flags agree
// with its size.
void scheduleMeasure(Shell* shell) {
  if (shell->measureSource != 0) return;
  shell->measureSource = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* shell = static_cast<Shell*>(data);
        shell->measureSource = 0;
        if (shell->window != nullptr && shell->hooks->changed) shell->hooks->changed(measure(shell->window));
        return G_SOURCE_REMOVE;
      },
      shell);
}

void serveRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  ShellResponse answer = shell->hooks->serve(path != nullptr ? path : "/");
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean onBridgeCall(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "a bridge call must be JSON text");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string request(text);
  g_free(text);
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  shell->hooks->call(std::move(request), [reply, context](std::string answer) {
    onMainThread([reply, context, answer = std::move(answer)] {
      JSCValue* result = jsc_value_new_string(context, answer.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  });
  return TRUE;
}

// The last step of closing, once: stop waiting for the page and destroy the window.
void finishClose(Shell* shell) {
  if (shell->closeTimer != 0) g_source_remove(shell->closeTimer);
  shell->closeTimer = 0;
  if (shell->closeCancel != nullptr) {
    g_cancellable_cancel(shell->closeCancel);
    g_clear_object(&shell->closeCancel);
  }
  if (shell->window != nullptr) gtk_widget_destroy(GTK_WIDGET(shell->window));
}

void onPageSaved(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) log::warn("[Host]", std::string("The page could not save before closing: ") + error->message);
    g_error_free(error);
    if (cancelled) return;  // the window is already gone, and with it the shell's state
  }
  finishClose(static_cast<Shell*>(data));
}

// The writer (or the page, or a WebDriver session) closes the window: keep its geometry, ask the page to save what
// is pending, and close once it has or the wait is over, whichever comes first.
void beginClose(Shell* shell) {
  if (shell->closeRequested || shell->window == nullptr) return;
  shell->closeRequested = true;
  if (shell->hooks->closing) shell->hooks->closing(measure(shell->window));
  const ShellOptions& options = *shell->options;
  if (options.beforeCloseScript.empty() || options.closeWaitMs <= 0) {
    finishClose(shell);
    return;
  }
  shell->closeTimer = g_timeout_add(
      static_cast<guint>(options.closeWaitMs),
      [](gpointer data) -> gboolean {
        auto* shell = static_cast<Shell*>(data);
        shell->closeTimer = 0;
        log::warn("[Host]", "The page did not finish saving in time; closing anyway");
        finishClose(shell);
        return G_SOURCE_REMOVE;
      },
      shell);
  shell->closeCancel = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(shell->view, options.beforeCloseScript.c_str(), -1, nullptr, nullptr,
                                                 nullptr, shell->closeCancel, onPageSaved, shell);
}

// Keeps the view on the application: see judgeNavigation.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses keep their default handling
  }
  auto* shell = static_cast<Shell*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri != nullptr ? uri : "";
  const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  NavigationVerdict verdict =
      judgeNavigation(target, shell->options->scheme + "://" + shell->options->host, clicked);
  // The application has one window: its own pages never open in a second one.
  if (verdict == NavigationVerdict::Allow && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    verdict = NavigationVerdict::Refuse;
  }
  switch (verdict) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::OpenInBrowser: {
      GError* error = nullptr;
      if (!gtk_show_uri_on_window(shell->window, target.c_str(), GDK_CURRENT_TIME, &error)) {
        log::warn("[Host]", std::string("The link could not be opened in the browser: ") + error->message);
        g_error_free(error);
      }
      webkit_policy_decision_ignore(decision);
      break;
    }
    case NavigationVerdict::Refuse:
      log::info("[Host]", "Refused to leave the application for " + target.substr(0, 200));
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

// The window's icon, drawn by the interface's build and served from its origin.
void setIcon(Shell& shell) {
  if (shell.options->iconPath.empty()) return;
  const ShellResponse icon = shell.hooks->serve(shell.options->iconPath);
  if (icon.status != 200 || icon.body.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon.body.data()),
                                            icon.body.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr);
  if (GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr; pixbuf != nullptr) {
    gtk_window_set_icon(shell.window, pixbuf);
    gtk_window_set_default_icon(pixbuf);
  }
  g_object_unref(loader);
}

WebKitWebView* handOverView(WebKitAutomationSession*, gpointer data) { return static_cast<Shell*>(data)->view; }

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config::APP_NAME).c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(handOverView), data);
  log::info("[Host]", "A WebDriver session drives the main view");
}

WebKitWebView* createView(Shell& shell) {
  const ShellOptions& options = *shell.options;
  const std::string storage = options.storageFolder.string();
  const std::string cache = (options.storageFolder / "cache").string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", storage.c_str(),
                                                                   "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, options.scheme.c_str(), serveRequest, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, options.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, options.scheme.c_str());
  if (options.allowAutomation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), &shell);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string handler(config::BRIDGE_MESSAGE_HANDLER);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);
  g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(onBridgeCall),
                   &shell);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("VARLUNE_CONSOLE") != nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation",
                                            options.allowAutomation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  return view;
}

// The save dialog, on the window's thread. VARLUNE_SAVE_DIALOG_ANSWER stands in for the writer in the desktop tests:
// its value is the path chosen (empty: cancelled) and no dialog is shown.
void runSaveDialog(Shell* shell, const SaveDialogOptions& options,
                   const std::function<void(std::optional<std::string>)>& answer) {
  if (const char* scripted = std::getenv("VARLUNE_SAVE_DIALOG_ANSWER"); scripted != nullptr) {
    answer(*scripted == '\0' ? std::nullopt : std::optional<std::string>(scripted));
    return;
  }
  if (shell->window == nullptr) {
    answer(std::nullopt);
    return;
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, shell->window, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, options.suggestedName.c_str());
  if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); downloads != nullptr) {
    gtk_file_chooser_set_current_folder(chooser, downloads);
  }
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, options.typeName.c_str());
  gtk_file_filter_add_mime_type(filter, options.mediaType.c_str());
  if (const auto dot = options.suggestedName.rfind('.'); dot != std::string::npos) {
    gtk_file_filter_add_pattern(filter, ("*" + options.suggestedName.substr(dot)).c_str());
  }
  gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(chooser); path != nullptr) {
      chosen = path;
      g_free(path);
    }
  }
  gtk_widget_destroy(dialog);
  answer(std::move(chosen));
}

// The page's process ended (a crash, or the system reclaimed its memory): the engine holds every saved word, so the
// page is loaded again. A flag set before the page's own scripts run tells it why, so that it can tell the writer;
// the flag is taken away once that page has loaded, so a later reload says nothing.
void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  log::warn("[Host]", reason == WEBKIT_WEB_PROCESS_CRASHED ? "The page's process crashed; reloading the page"
                                                           : "The page's process ran out of memory; reloading the page");
  const std::string source = "window." + std::string(config::PAGE_RELOADED_FLAG) + " = true;";
  WebKitUserScript* flag = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), flag);
  webkit_user_script_unref(flag);
  shell->recovering = true;
  webkit_web_view_reload(view);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !shell->recovering) return;
  shell->recovering = false;
  webkit_user_content_manager_remove_all_scripts(webkit_web_view_get_user_content_manager(view));
}

}  // namespace

Status runDesktopShell(const ShellOptions& options, const ShellHooks& hooks) {
  // The program's name is its identifier, so desktops match the window to its .desktop entry and icon.
  g_set_prgname(std::string(config::APP_IDENTIFIER).c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Status::failure("the display cannot be opened");

  Shell shell;
  shell.options = &options;
  shell.hooks = &hooks;
  shell.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (shell.window == nullptr) return Status::failure("the main window cannot be created");
  gtk_widget_set_name(GTK_WIDGET(shell.window), options.label.c_str());
  gtk_window_set_title(shell.window, options.title.c_str());
  setIcon(shell);
  gtk_window_set_default_size(shell.window, options.width, options.height);
  shell.view = createView(shell);
  shell.handle->view = shell.view;
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));

  g_signal_connect(shell.window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     scheduleMeasure(static_cast<Shell*>(data));
                     return FALSE;
                   }),
                   &shell);
  g_signal_connect(shell.window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     scheduleMeasure(static_cast<Shell*>(data));
                     return FALSE;
                   }),
                   &shell);
  g_signal_connect(shell.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     beginClose(static_cast<Shell*>(data));
                     return TRUE;  // the window goes once the page has saved (finishClose)
                   }),
                   &shell);
  // The page (or a WebDriver session) closes the view: close the window the same way the user would.
  g_signal_connect(shell.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     beginClose(static_cast<Shell*>(data));
                   }),
                   &shell);
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(onDecidePolicy), &shell);
  // The web view's own menu (Back, Reload, Inspect) would take the writer out of the program: the page's menus only.
  g_signal_connect(shell.view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &shell);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(onLoadChanged), &shell);
  g_signal_connect(shell.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* shell = static_cast<Shell*>(data);
                     {
                       std::lock_guard lock(shell->handle->mutex);
                       shell->handle->view = nullptr;
                     }
                     if (shell->measureSource != 0) g_source_remove(shell->measureSource);
                     shell->measureSource = 0;
                     shell->window = nullptr;
                     gtk_main_quit();
                   }),
                   &shell);

  if (hooks.connectEvents) {
    const std::string function(config::BRIDGE_EVENT_FUNCTION);
    hooks.connectEvents([handle = shell.handle, function](std::string event) {
      onMainThread([handle, function, event = std::move(event)] {
        std::lock_guard lock(handle->mutex);
        if (handle->view == nullptr) return;
        const std::string script = "window." + function + " && window." + function + "(" + event + ");";
        webkit_web_view_evaluate_javascript(handle->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
      });
    });
  }

  if (hooks.connectSaveDialog) {
    Shell* target = &shell;
    hooks.connectSaveDialog([target, handle = shell.handle](SaveDialogOptions options,
                                                            std::function<void(std::optional<std::string>)> answer) {
      onMainThread([target, handle, options = std::move(options), answer = std::move(answer)] {
        {
          std::lock_guard lock(handle->mutex);
          if (handle->view == nullptr) {  // the window is gone
            answer(std::nullopt);
            return;
          }
        }
        runSaveDialog(target, options, answer);
      });
    });
  }

  gtk_widget_realize(GTK_WIDGET(shell.window));
  GtkWindowControls controls(shell.window);
  if (hooks.ready) hooks.ready(controls);
  const std::string entry = options.scheme + "://" + options.host + options.entryPath;
  webkit_web_view_load_uri(shell.view, entry.c_str());
  gtk_main();
  return ok();
}

}  // namespace varlune::host
