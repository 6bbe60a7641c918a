// Entry point under Supabase's edge runtime (Deno). Deployment secrets: LLM_API_URL, LLM_API_KEY, LLM_MODEL and
// optionally LLM_TIMEOUT_MS; SUPABASE_URL and SUPABASE_ANON_KEY are provided by the platform.
import { handleLlmProxy, settingsFromEnvironment } from "./proxy.ts";

const settings = settingsFromEnvironment((name) => Deno.env.get(name));

Deno.serve((request: Request) =>
  handleLlmProxy(request, {
    settings,
    fetch,
    log: (level, message) => (level === "error" ? console.error(message) : console.log(message)),
  })
);
