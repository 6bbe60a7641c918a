// The llm-proxy edge function's logic, free of runtime globals so that it runs under the edge runtime (index.ts)
// and under Node for the tests alike.
//
// A signed-in caller sends {"messages", "temperature", "maxTokens"}; the function checks the caller's session with
// the project's Auth service, forwards the request to an OpenAI-compatible chat-completions endpoint (address, key
// and model are deployment secrets) and answers {"success": true, "content", "usage"} or {"success": false,
// "error"} with a failing status. Provider errors and time-outs are always failures. The provider key and the
// caller's token are never logged and never answered.

export interface ProxySettings {
  supabaseUrl: string;      // SUPABASE_URL (set by the platform)
  supabaseAnonKey: string;  // SUPABASE_ANON_KEY (set by the platform)
  llmApiUrl: string;        // LLM_API_URL: the chat-completions address
  llmApiKey: string;        // LLM_API_KEY
  llmModel: string;         // LLM_MODEL
  llmTimeoutMs: number;     // LLM_TIMEOUT_MS
}

export interface ProxyDependencies {
  settings: ProxySettings;
  fetch: typeof fetch;
  log?: (level: "info" | "error", message: string) => void;
}

interface ChatMessage {
  role: "system" | "user" | "assistant";
  content: string;
}

interface ChatRequest {
  messages: ChatMessage[];
  temperature: number;
  maxTokens: number;
}

const DEFAULT_MODEL = "gpt-4o-mini";
const DEFAULT_TIMEOUT_MS = 60000;
const DEFAULT_TEMPERATURE = 0.7;
const DEFAULT_MAX_TOKENS = 2000;
const MAXIMUM_MAX_TOKENS = 16000;
const MAXIMUM_MESSAGES = 50;
const MAXIMUM_PROMPT_CHARACTERS = 200000;

export const CORS_HEADERS: Record<string, string> = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Headers": "authorization, x-client-info, apikey, content-type",
  "Access-Control-Allow-Methods": "POST, OPTIONS",
};

export function settingsFromEnvironment(read: (name: string) => string | undefined): ProxySettings {
  const timeout = Number(read("LLM_TIMEOUT_MS"));
  return {
    supabaseUrl: read("SUPABASE_URL") ?? "",
    supabaseAnonKey: read("SUPABASE_ANON_KEY") ?? "",
    llmApiUrl: read("LLM_API_URL") ?? "",
    llmApiKey: read("LLM_API_KEY") ?? "",
    llmModel: read("LLM_MODEL") || DEFAULT_MODEL,
    llmTimeoutMs: Number.isFinite(timeout) && timeout > 0 ? timeout : DEFAULT_TIMEOUT_MS,
  };
}

function reply(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { ...CORS_HEADERS, "Content-Type": "application/json" },
  });
}

function failure(status: number, error: string): Response {
  return reply(status, { success: false, error });
}

// The request body checked field by field; a string is the error to answer.
export function readChatRequest(body: unknown): ChatRequest | string {
  if (typeof body !== "object" || body === null || Array.isArray(body)) return "Request body must be a JSON object";
  const fields = body as Record<string, unknown>;
  const messages = fields.messages;
  if (!Array.isArray(messages) || messages.length === 0) return "messages must be a non-empty array";
  if (messages.length > MAXIMUM_MESSAGES) return "Too many messages";
  const checked: ChatMessage[] = [];
  let characters = 0;
  for (const message of messages) {
    if (typeof message !== "object" || message === null) return "Each message needs a role and a text content";
    const { role, content } = message as Record<string, unknown>;
    if (typeof role !== "string" || typeof content !== "string") return "Each message needs a role and a text content";
    if (role !== "system" && role !== "user" && role !== "assistant") {
      return "A message role must be system, user or assistant";
    }
    characters += content.length;
    checked.push({ role, content });
  }
  if (characters > MAXIMUM_PROMPT_CHARACTERS) return "Messages are too long";
  let temperature = DEFAULT_TEMPERATURE;
  if (fields.temperature !== undefined && fields.temperature !== null) {
    if (typeof fields.temperature !== "number" || !Number.isFinite(fields.temperature)) {
      return "temperature must be a number";
    }
    if (fields.temperature < 0 || fields.temperature > 2) return "temperature must be 0 to 2";
    temperature = fields.temperature;
  }
  let maxTokens = DEFAULT_MAX_TOKENS;
  if (fields.maxTokens !== undefined && fields.maxTokens !== null) {
    if (typeof fields.maxTokens !== "number" || !Number.isInteger(fields.maxTokens)) {
      return "maxTokens must be a whole number";
    }
    if (fields.maxTokens < 1 || fields.maxTokens > MAXIMUM_MAX_TOKENS) {
      return `maxTokens must be 1 to ${MAXIMUM_MAX_TOKENS}`;
    }
    maxTokens = fields.maxTokens;
  }
  return { messages: checked, temperature, maxTokens };
}

// The caller's user id when the bearer token belongs to a live session of this project, else null.
async function sessionUser(request: Request, deps: ProxyDependencies): Promise<string | null> {
  const authorization = request.headers.get("Authorization") ?? "";
  if (!/^bearer\s+\S+$/i.test(authorization)) return null;
  const { supabaseUrl, supabaseAnonKey } = deps.settings;
  const answer = await deps.fetch(`${supabaseUrl}/auth/v1/user`, {
    headers: { apikey: supabaseAnonKey, Authorization: authorization },
  });
  if (!answer.ok) return null;
  const user = (await answer.json().catch(() => null)) as { id?: unknown } | null;
  return user && typeof user.id === "string" ? user.id : null;
}

function tokenCount(value: unknown): number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : 0;
}

async function forward(chat: ChatRequest, deps: ProxyDependencies): Promise<Response> {
  const { llmApiUrl, llmApiKey, llmModel, llmTimeoutMs } = deps.settings;
  const log = deps.log ?? (() => {});
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), llmTimeoutMs);
  try {
    const answer = await deps.fetch(llmApiUrl, {
      method: "POST",
      signal: abort.signal,
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${llmApiKey}` },
      body: JSON.stringify({
        model: llmModel,
        messages: chat.messages,
        temperature: chat.temperature,
        max_tokens: chat.maxTokens,
      }),
    });
    if (!answer.ok) {
      // The provider's text may quote the request or the key: it goes neither to the log nor to the caller.
      await answer.body?.cancel().catch(() => {});
      log("error", `[llm-proxy] Provider answered with status ${answer.status}`);
      return failure(502, `AI provider error (status ${answer.status})`);
    }
    const body = (await answer.json().catch(() => null)) as {
      choices?: Array<{ message?: { content?: unknown } }>;
      usage?: { prompt_tokens?: unknown; completion_tokens?: unknown };
    } | null;
    const content = body?.choices?.[0]?.message?.content;
    if (typeof content !== "string") {
      log("error", "[llm-proxy] Provider answer has no message content");
      return failure(502, "AI provider returned no content");
    }
    const promptTokens = tokenCount(body?.usage?.prompt_tokens);
    const completionTokens = tokenCount(body?.usage?.completion_tokens);
    return reply(200, {
      success: true,
      content,
      usage: { promptTokens, completionTokens, totalTokens: promptTokens + completionTokens },
    });
  } catch (error) {
    if (abort.signal.aborted) {
      log("error", `[llm-proxy] Provider did not answer within ${llmTimeoutMs} ms`);
      return failure(504, "AI provider timed out");
    }
    log("error", `[llm-proxy] Provider request failed: ${error instanceof Error ? error.name : "unknown"}`);
    return failure(502, "AI provider unreachable");
  } finally {
    clearTimeout(timer);
  }
}

export async function handleLlmProxy(request: Request, deps: ProxyDependencies): Promise<Response> {
  if (request.method === "OPTIONS") return new Response("ok", { headers: CORS_HEADERS });
  if (request.method !== "POST") return failure(405, "Method not allowed");
  const { settings } = deps;
  if (!settings.supabaseUrl || !settings.supabaseAnonKey || !settings.llmApiUrl || !settings.llmApiKey) {
    deps.log?.("error", "[llm-proxy] Missing deployment settings (SUPABASE_URL, SUPABASE_ANON_KEY, LLM_API_URL, LLM_API_KEY)");
    return failure(500, "AI service is not configured");
  }
  let userId: string | null;
  try {
    userId = await sessionUser(request, deps);
  } catch {
    deps.log?.("error", "[llm-proxy] Session check failed");
    return failure(503, "Service unavailable");
  }
  if (userId === null) return failure(401, "Not authenticated");

  const body = await request.json().catch(() => undefined);
  const chat = readChatRequest(body);
  if (typeof chat === "string") return failure(400, chat);
  deps.log?.("info", `[llm-proxy] Request from ${userId}: ${chat.messages.length} messages`);
  return forward(chat, deps);
}
