// The edge function's logic against real HTTP servers standing in for the project's Auth service and for an
// OpenAI-compatible provider.
import assert from "node:assert/strict";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, describe, it } from "node:test";

import { handleLlmProxy, type ProxySettings } from "./proxy.ts";

const PROVIDER_KEY = "sk-secret-provider-key-123";
const GOOD_TOKEN = "user-token";

let server: Server;
let baseUrl = "";
const received: Array<Record<string, unknown>> = [];

function readBody(request: IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    let text = "";
    request.on("data", (chunk) => (text += chunk));
    request.on("end", () => resolve(text));
  });
}

function send(response: ServerResponse, status: number, body: unknown) {
  response.writeHead(status, { "Content-Type": "application/json" });
  response.end(typeof body === "string" ? body : JSON.stringify(body));
}

before(async () => {
  server = createServer(async (request, response) => {
    if (request.url === "/auth/v1/user") {
      const valid = request.headers.authorization === `Bearer ${GOOD_TOKEN}` && request.headers.apikey === "anon-key";
      return valid ? send(response, 200, { id: "user-1" }) : send(response, 401, { msg: "bad token" });
    }
    const body = JSON.parse(await readBody(request));
    received.push({ ...body, authorization: request.headers.authorization });
    const last: string = body.messages[body.messages.length - 1].content;
    if (last === "fail") return send(response, 500, { error: { message: `upstream broke for ${PROVIDER_KEY}` } });
    if (last === "garbage") return send(response, 200, "<html>");
    if (last === "slow") return setTimeout(() => send(response, 200, { choices: [] }), 1000);
    send(response, 200, {
      choices: [{ message: { role: "assistant", content: "[ACTION] Hello." } }],
      usage: { prompt_tokens: 12, completion_tokens: 5, total_tokens: 17 },
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

after(() => server.close());

function settings(overrides: Partial<ProxySettings> = {}): ProxySettings {
  return {
    supabaseUrl: baseUrl,
    supabaseAnonKey: "anon-key",
    llmApiUrl: `${baseUrl}/v1/chat/completions`,
    llmApiKey: PROVIDER_KEY,
    llmModel: "model-x",
    llmTimeoutMs: 300,
    ...overrides,
  };
}

async function call(body: unknown, options: { token?: string; settings?: ProxySettings; logs?: string[] } = {}) {
  const request = new Request("http://function/llm-proxy", {
    method: "POST",
    headers: { Authorization: `Bearer ${options.token ?? GOOD_TOKEN}`, "Content-Type": "application/json" },
    body: typeof body === "string" ? body : JSON.stringify(body),
  });
  const response = await handleLlmProxy(request, {
    settings: options.settings ?? settings(),
    fetch,
    log: (_level, message) => options.logs?.push(message),
  });
  const text = await response.text();
  return { status: response.status, text, json: JSON.parse(text) };
}

const messages = (content: string) => [
  { role: "system", content: "You are a writer." },
  { role: "user", content },
];

describe("llm-proxy", () => {
  it("forwards the messages and answers content and usage", async () => {
    const answer = await call({ messages: messages("write"), temperature: 0.4, maxTokens: 321 });
    assert.equal(answer.status, 200);
    assert.deepEqual(answer.json, {
      success: true,
      content: "[ACTION] Hello.",
      usage: { promptTokens: 12, completionTokens: 5, totalTokens: 17 },
    });
    const sent = received[received.length - 1];
    assert.equal(sent.model, "model-x");
    assert.equal(sent.temperature, 0.4);
    assert.equal(sent.max_tokens, 321);
    assert.equal(sent.authorization, `Bearer ${PROVIDER_KEY}`);
    assert.deepEqual(sent.messages, messages("write"));
  });

  it("refuses callers without a live session before calling the provider", async () => {
    const before = received.length;
    const answer = await call({ messages: messages("write") }, { token: "forged" });
    assert.equal(answer.status, 401);
    assert.deepEqual(answer.json, { success: false, error: "Not authenticated" });
    assert.equal(received.length, before);
  });

  it("refuses malformed bodies", async () => {
    const cases: unknown[] = [
      "not json",
      [],
      { messages: [] },
      { messages: [{ role: "user" }] },
      { messages: [{ role: "tool", content: "x" }] },
      { messages: messages("x"), temperature: "hot" },
      { messages: messages("x"), maxTokens: 0.5 },
    ];
    for (const body of cases) {
      const answer = await call(body);
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.equal(answer.json.success, false);
    }
  });

  it("turns provider errors, unreadable answers and time-outs into failures without leaking the key", async () => {
    const logs: string[] = [];
    const expected: Array<[string, number, string]> = [
      ["fail", 502, "AI provider error (status 500)"],
      ["garbage", 502, "AI provider returned no content"],
      ["slow", 504, "AI provider timed out"],
    ];
    for (const [trigger, status, error] of expected) {
      const answer = await call({ messages: messages(trigger) }, { logs });
      assert.equal(answer.status, status, trigger);
      assert.deepEqual(answer.json, { success: false, error });
      assert.ok(!answer.text.includes(PROVIDER_KEY));
    }
    assert.ok(logs.length >= 3);
    assert.ok(logs.every((line) => !line.includes(PROVIDER_KEY) && !line.includes(GOOD_TOKEN)));
  });

  it("answers a failure when the deployment lacks its settings", async () => {
    const answer = await call({ messages: messages("x") }, { settings: settings({ llmApiKey: "" }) });
    assert.equal(answer.status, 500);
    assert.deepEqual(answer.json, { success: false, error: "AI service is not configured" });
  });

  it("answers the browser's preflight", async () => {
    const response = await handleLlmProxy(new Request("http://function/llm-proxy", { method: "OPTIONS" }), {
      settings: settings(),
      fetch,
    });
    assert.equal(response.status, 200);
    assert.equal(response.headers.get("Access-Control-Allow-Origin"), "*");
  });
});
