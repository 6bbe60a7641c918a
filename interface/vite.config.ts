// Builds the interface into dist/. The configuration table lives with the engine (engine/config) and is imported
// through the "@config" alias, so the engine and the interface read the same constants from one file.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { scriptFonts } from './tools/scriptFonts.ts';
import { appIcons } from './tools/appIcons.ts';
import { staticPages } from './tools/staticPages.ts';
import { offlineWorker } from './tools/offlineWorker.ts';

const configFolder = fileURLToPath(new URL('../engine/config', import.meta.url));

export default defineConfig({
  plugins: [react(), scriptFonts(), appIcons(), staticPages(), offlineWorker()],
  resolve: {
    alias: { '@config': configFolder },
  },
  server: {
    host: '127.0.0.1',
    fs: { allow: ['.', configFolder] },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    // Every page of the application: the application itself and the sign-in callback route.
    rolldownOptions: {
      input: {
        main: fileURLToPath(new URL('index.html', import.meta.url)),
        authCallback: fileURLToPath(new URL('auth/callback.html', import.meta.url)),
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
  },
});
