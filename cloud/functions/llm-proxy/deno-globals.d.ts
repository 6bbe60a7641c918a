// The few Deno globals index.ts uses, so that the type check runs under Node's TypeScript.
declare namespace Deno {
  const env: { get(name: string): string | undefined };
  function serve(handler: (request: Request) => Response | Promise<Response>): unknown;
}
