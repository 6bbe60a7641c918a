// Types of bridgeContract.mjs, for the contract test that imports it.
export const contractFolder: string;
export const apiFolder: string;
export function readContracts(folder?: string): Array<{ file: string; contract: unknown }>;
export function formatContract(value: unknown, indent?: string): string;
export function generateFile(file: string, contract: unknown, owners: Map<string, string>): string;
export function generateAll(folder?: string, output?: string): Array<{ path: string; text: string }>;
export function staleFiles(folder?: string, output?: string): string[];
